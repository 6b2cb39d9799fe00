// Texts between the system's code page, in which plug-ins and the 8-bit
// Win32 calls speak, and UTF-8, in which reports and JSON are written.
#pragma once
#include <string>

// The text of the system's code page as UTF-8.
std::string AnsiToUtf8(const std::string& text);
