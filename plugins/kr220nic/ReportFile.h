// The support report as a file: its proposed name, and a write that leaves
// either the whole new file or the old one, never part of either.
#pragma once
#include <windows.h>
#include <string>

// "kr220dia-report-<adapter>-<yyyymmdd-hhmm>.txt", with every character a
// file name cannot hold, and blanks, given as "-".
std::wstring ProposedReportName(const std::wstring& adapter, const SYSTEMTIME& now);

// Writes bytes into a new file beside path, then moves it over path.
// ERROR_SUCCESS, or the system's error; then nothing new is left behind.
DWORD WriteFileWhole(const std::wstring& path, const std::string& bytes);

// UTF-8 to UTF-16 and back.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
