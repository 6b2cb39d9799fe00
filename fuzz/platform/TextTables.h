// The stand-in's character tables, shared by its text calls and its registry
// (which compares names as the system upper-cases them).
#pragma once
#include <windows.h>
#include <string>

namespace standin {

// A character upper-cased as the system's table does it, for the characters
// that code page 1252 holds; other characters stay as they are.
WCHAR UpperCase(WCHAR c);
std::wstring UpperCase(std::wstring text);

// Text of code page 1252 in Unicode and back; a character that 1252 lacks
// becomes '?' and sets *lost.
std::wstring FromCodePage(const std::string& text);
std::string ToCodePage(const std::wstring& text, bool* lost = nullptr);

} // namespace standin
