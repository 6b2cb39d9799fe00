// Where the driver parameter values go: the CoS key, then the parameter key
// of every adapter of the driver family, found per platform family.
#pragma once
#include <string>
#include <vector>
#include <windows.h>

// The platform as the parameter keys and value types depend on it.
struct CosPlatform {
    DWORD platformId;     // VER_PLATFORM_WIN32_NT or VER_PLATFORM_WIN32_WINDOWS
    DWORD majorVersion;

    static CosPlatform Current();
    // NT 4.0 and earlier: services keys, and every value a REG_DWORD.
    bool IsOldNt() const { return platformId == VER_PLATFORM_WIN32_NT && majorVersion <= 4; }
};

// The path under HKEY_LOCAL_MACHINE of the index-th key that receives the
// driver parameter values; empty when there is none. Index 0 is the CoS key.
std::string GetCosKeyPath(int index);
// Every such path, index 0 first, from one search.
std::vector<std::string> CosKeyPaths();
