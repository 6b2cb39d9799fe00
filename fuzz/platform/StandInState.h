// The stand-in platform's own state, shared by its parts.
#pragma once
#include <windows.h>
#include <map>
#include <string>

namespace standin {

struct PlatformState {
    UINT ansiCodePage = 1252;
    std::map<std::wstring, std::pair<std::string, std::string>> environment;   // by upper-cased name
    DWORD lastError = ERROR_SUCCESS;
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    DWORD majorVersion = 6;
    DWORD processId = 1000;
};
PlatformState& State();

// The variable's value, or null when it is not set; names ignore case.
const std::string* FindEnvironmentVariable(const std::string& name);

namespace registry {
void ResetRegistry();
// The clock's next reading: the registry's stamps and the system time.
ULONGLONG Tick();
}

} // namespace standin
