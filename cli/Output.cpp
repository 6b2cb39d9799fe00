/*
 * Sends text and JSON through one flushed line writer to standard output, errors to standard
 * error, and converts plug-in text and exceptions for them.
 */
#include "Output.h"
#include "SystemText.h"
#include "CommandLine.h"
#include "Exception.h"
#include "TextEncoding.h"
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
    // dump throws on invalid UTF-8, so plug-in text must go through Utf8 first.
    PrintLine(document.dump(2));
}

std::string Utf8(const std::string& text)
{
    return AnsiToUtf8(text);
}

std::string ExceptionLine(const CException* error)
{
    std::string message = ExceptionText(error);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}
