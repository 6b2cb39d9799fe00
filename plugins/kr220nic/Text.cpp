/*
 * Converts system wide text to the ANSI code page and copies ANSI text into the host's fixed-size
 * buffers.
 */
#include "Text.h"
#include <cstring>

const char NOT_AVAILABLE[] = "Not available";

std::string WideToAnsi(PCWSTR text)
{
    if (!text || !*text)
        return std::string();
    // Length -1 makes the count include the terminator, so 1 means empty text and the final resize
    // drops one character.
    int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return std::string();
    std::string ansi(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), size, nullptr, nullptr);
    ansi.resize(static_cast<size_t>(size - 1));
    return ansi;
}

void CopyToNicBuffer(char* buffer, const std::string& text)
{
    const size_t room = NIC_TEXT_SIZE - 1;
    size_t length = 0;
    while (length < text.size()) {
        // A lead byte at the very end of the text asks for two bytes, fails the size check and is
        // dropped.
        size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[length])) ? 2 : 1;
        if (length + step > room || length + step > text.size())
            break;
        length += step;
    }
    memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}
