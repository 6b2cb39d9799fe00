// Texts between the system's code page, in which plug-ins and the 8-bit
// Win32 calls speak, UTF-16, in which the wide calls speak, and UTF-8, in
// which reports and JSON are written.
#pragma once
#include <string>

// The text of the system's code page as UTF-8.
std::string AnsiToUtf8(const std::string& text);
// The text of the system's code page as UTF-16.
std::wstring WideFromAnsi(const std::string& text);
// UTF-8 to UTF-16 and back.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
