/*
 * Sends the program's text to the standard streams and prepares strings for it. The JSON document
 * goes out through the same line writer as plain text.
 */
#include "Output.h"
#include "SystemText.h"
#include "CommandLine.h"
#include "Exception.h"
#include <cstdio>
#include <windows.h>

void PrintLine(const std::string& line)
{
    fputs(line.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

void PrintError(const std::string& message)
{
    fprintf(stderr, "%s: %s\n", PROGRAM_NAME, message.c_str());
    fflush(stderr);
}

void PrintJson(const Json& document)
{
    PrintLine(document.dump(2));
}

std::string Utf8(const std::string& text)
{
    // Both conversion functions fail on a zero length, so empty text never reaches them.
    if (text.empty())
        return text;
    // Each conversion runs twice, first without a buffer to get the length. Explicit lengths mean
    // no terminator is counted.
    int wideLength = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), wideLength);
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string ExceptionLine(const CException* error)
{
    std::string message = ExceptionText(error);
    // Strips a whole run: "failed\r\n" becomes "failed".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}
