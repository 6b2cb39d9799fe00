/*
 * Converts by calling the system twice, first to measure, then to fill a string of that size; a
 * failed measurement gives empty text.
 */
#include "TextEncoding.h"
#include <windows.h>

namespace {

std::wstring WideFrom(UINT codePage, const std::string& text)
{
    if (text.empty())
        return std::wstring();
    // The explicit length keeps embedded NULs and counts no terminator.
    int size = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

} // namespace

std::string AnsiToUtf8(const std::string& text)
{
    // With code page 1252, byte E9 becomes U+00E9, then bytes C3 A9.
    return Utf8FromWide(WideFromAnsi(text));
}

std::wstring WideFromAnsi(const std::string& text)
{
    return WideFrom(CP_ACP, text);
}

std::wstring WideFromUtf8(const std::string& text)
{
    return WideFrom(CP_UTF8, text);
}

std::string Utf8FromWide(const std::wstring& text)
{
    // The system call fails on a length of 0.
    if (text.empty())
        return std::string();
    // For UTF-8 the last two arguments must be null.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}
