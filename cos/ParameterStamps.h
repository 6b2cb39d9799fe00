// What each adapter key held when OK last wrote its driver parameter values:
// the key's last write time and number of values, and a digest of the values
// written. A key whose time and count are unchanged has not been written
// since, so it still holds exactly those values, and an OK that would write
// the same values need not read the key at all. The stamps are kept in the
// program's own key (named after its file) as the value "ParameterStamps": a
// missing, damaged or stale one only means that the keys are read and
// compared again.
#pragma once
#include "ApplyPriorities.h"
#include "RegistryKey.h"
#include <map>
#include <string>
#include <vector>
#include <windows.h>

extern const char PARAMETER_STAMPS_VALUE[];

// A digest of the parameter values as the platform writes them.
ULONGLONG DigestOf(const std::vector<DriverParameter>& parameters, const CosPlatform& platform);

class CParameterStamps {
public:
    // Reads the stamps from the program's key.
    void Load();
    // Writes them back when they changed.
    void Store() const;

    // True when the open key at path still holds the values of digest.
    bool Holds(const std::string& path, const CRegistryKey& key, ULONGLONG digest) const;
    // The open key at path now holds the values of digest.
    void Note(const std::string& path, const CRegistryKey& key, ULONGLONG digest);
    // What the key at path holds is not known.
    void Forget(const std::string& path);

private:
    struct Stamp {
        ULONGLONG lastWrite;
        DWORD values;
        ULONGLONG digest;
        bool operator==(const Stamp&) const = default;
    };
    static bool Measure(const CRegistryKey& key, ULONGLONG digest, Stamp* stamp);

    std::map<std::string, Stamp> m_stamps;
    bool m_changed = false;
};
