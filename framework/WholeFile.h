// Writing a file so that it is never seen half-written: the bytes go to a new
// file beside it, which then takes its place. A file that was there is
// replaced whole or left as it was.
#pragma once
#include <string>
#include <windows.h>

// Writes bytes as the whole content of path. Returns 0, or the system's error
// code; on failure no new file is left behind.
DWORD WriteWholeFile(const std::wstring& path, const std::string& bytes);
// The same for a path in the system's code page.
DWORD WriteWholeFile(const std::string& path, const std::string& bytes);
