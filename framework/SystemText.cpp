/*
 * Both functions let another call fill a character buffer and return its contents as a string.
 */
#include "SystemText.h"
#include "Exception.h"

std::string SystemErrorText(DWORD code)
{
    char* buffer = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer)
        text.assign(buffer, length);
    // FormatMessageA allocated this buffer itself, so it has to go back through LocalFree.
    if (buffer)
        LocalFree(buffer);
    // The system's texts end in a line break of their own.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string ExceptionText(const CException* error)
{
    // Starts empty, so the result is empty if GetErrorMessage writes nothing.
    char text[512] = "";
    error->GetErrorMessage(text, sizeof text);
    return text;
}
