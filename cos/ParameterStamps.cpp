/*
 * Remembers, per registry key, a fingerprint of its state together with a digest of the values
 * written there. Load comes first; then Holds is asked before a key is read, Note records a key
 * after its values are in place, and Forget drops a key whose content is uncertain. Store comes
 * last and writes only if Note or Forget changed the map. Doubt about a key leads to no stamp,
 * which costs a read but skips no needed write.
 */
#include "ParameterStamps.h"
#include "ModulePath.h"
#include "RegistryKey.h"
#include <cstdio>
#include <cstring>

const char PARAMETER_STAMPS_VALUE[] = "ParameterStamps";

namespace {

// 64-bit FNV-1a.
void Mix(ULONGLONG& hash, const void* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<const unsigned char*>(data)[i];
        hash *= 0x100000001B3ull;
    }
}

} // namespace

ULONGLONG DigestOf(const std::vector<DriverParameter>& parameters, const CosPlatform& platform)
{
    ULONGLONG hash = 0xCBF29CE484222325ull;
    // The value type is part of the digest: the same numbers written with another type must not
    // count as already there.
    bool dwords = platform.IsOldNt();
    Mix(hash, &dwords, sizeof dwords);
    for (const DriverParameter& parameter : parameters) {
        // The terminating NUL is included, so the end of a name cannot blend with the number after
        // it.
        Mix(hash, parameter.name.c_str(), parameter.name.size() + 1);
        Mix(hash, &parameter.value, sizeof parameter.value);
    }
    return hash;
}

bool CParameterStamps::Measure(const CRegistryKey& key, ULONGLONG digest, Stamp* stamp)
{
    // Time and count come from the key, but the digest is the caller's: nothing here checks the
    // values themselves.
    ULONGLONG lastWrite = 0;
    DWORD values = 0;
    if (!key.ReadWriteStamp(&lastWrite, &values))
        return false;
    *stamp = { lastWrite, values, digest };
    return true;
}

bool CParameterStamps::Holds(const std::string& path, const CRegistryKey& key, ULONGLONG digest) const
{
    auto stamp = m_stamps.find(path);
    Stamp now;
    // The key is measured only if a stamp exists for its path.
    return stamp != m_stamps.end() && Measure(key, digest, &now) && now == stamp->second;
}

void CParameterStamps::Note(const std::string& path, const CRegistryKey& key, ULONGLONG digest)
{
    Stamp now;
    // An older stamp must not survive a failed measurement.
    if (!Measure(key, digest, &now)) {
        Forget(path);
        return;
    }
    auto stamp = m_stamps.find(path);
    // An equal stamp leaves m_changed alone, which spares Store a registry write.
    if (stamp != m_stamps.end() && stamp->second == now)
        return;
    m_stamps[path] = now;
    m_changed = true;
}

void CParameterStamps::Forget(const std::string& path)
{
    // The erase stands first because || would skip it if m_changed were already true.
    m_changed = m_stamps.erase(path) > 0 || m_changed;
}

// One line per key: last write time, number of values, digest, path.
void CParameterStamps::Load()
{
    m_stamps.clear();
    m_changed = false;
    CRegistryKey programKey;
    std::string path = ProgramKeyPath().GetString();
    if (path.empty() || !programKey.Create(HKEY_LOCAL_MACHINE, path.c_str()))
        return;
    CRegistryKey::Value value;
    if (!programKey.ReadValue(PARAMETER_STAMPS_VALUE, value) || value.type != REG_MULTI_SZ)
        return;
    // Closed by two NULs, also where the stored value lacks them.
    std::string text = value.data + std::string(2, '\0');
    // Each string ends with a NUL, and an empty one ends the list.
    for (const char* line = text.c_str(); *line; line += strlen(line) + 1) {
        unsigned long long lastWrite = 0, digest = 0;
        unsigned long values = 0;
        int pathAt = 0;
        // %n does not count towards the 3; it gives the offset where the path begins. Taking the
        // path from the line itself keeps any spaces in it. Lines that do not parse or have no
        // path are skipped.
        if (sscanf(line, "%llx %lu %llx %n", &lastWrite, &values, &digest, &pathAt) == 3 && line[pathAt])
            m_stamps[line + pathAt] = { lastWrite, static_cast<DWORD>(values), digest };
    }
}

void CParameterStamps::Store() const
{
    CRegistryKey programKey;
    std::string path = ProgramKeyPath().GetString();
    if (!m_changed || path.empty() || !programKey.Create(HKEY_LOCAL_MACHINE, path.c_str()))
        return;
    std::string text;
    for (const auto& [path, stamp] : m_stamps) {
        // The longest text is 16 + 1 + 10 + 1 + 16 + 1 = 45 characters and a NUL.
        char numbers[64];
        snprintf(numbers, sizeof numbers, "%016llx %lu %016llx ", static_cast<unsigned long long>(stamp.lastWrite),
                 static_cast<unsigned long>(stamp.values), static_cast<unsigned long long>(stamp.digest));
        text += numbers + path + '\0';
    }
    // The extra NUL closes the REG_MULTI_SZ list; with no stamps it is the whole value.
    text += '\0';
    programKey.WriteValue(PARAMETER_STAMPS_VALUE, REG_MULTI_SZ, text);
}
