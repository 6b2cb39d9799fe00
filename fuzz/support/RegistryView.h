// What a fuzz target reads back of the stand-in registry: a key's values by
// their names as the registry compares them, through the Win32 calls.
#pragma once
#include "StandIn.h"
#include <windows.h>
#include <map>
#include <string>
#include <vector>

struct StoredValue {
    std::string name;   // as the registry holds it
    DWORD type;
    std::string data;
    bool operator==(const StoredValue&) const = default;
};

// A name as the registry compares it: upper-cased in code page 1252.
std::string FoldedName(const std::string& name);

// The values of HKLM\path by their folded names; empty when the key is missing.
std::map<std::string, StoredValue> ReadKeyValues(const std::string& path);
// The names of the subkeys of HKLM\path, as the registry holds them.
std::vector<std::string> ReadSubkeyNames(const std::string& path);
bool KeyExists(const std::string& path);
