// CRegistryKey: one open registry key, closed when the object goes. Reads and
// writes report success; callers decide what a failure means, and LastResult
// tells the system's reason.
#pragma once
#include <windows.h>
#include <map>
#include <string>
#include <vector>

class CRegistryKey {
public:
    CRegistryKey() = default;
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;
    ~CRegistryKey() { Close(); }

    // Opens the key with full access, creating it when it is missing.
    bool Create(HKEY parent, const char* path);
    // Opens an existing key with full access.
    bool Open(HKEY parent, const char* path);
    void Close();
    operator HKEY() const { return m_key; }
    // The system's result of the last open, read, write or delete.
    LONG LastResult() const { return m_lastResult; }

    // A value of at most 4 bytes, whatever its type, read as a number.
    bool ReadDword(const char* name, DWORD* value) const;
    // A value of at most size bytes, whatever its type; *size gets its length.
    bool ReadBytes(const char* name, void* data, DWORD* size) const;
    bool WriteDword(const char* name, DWORD value) const;
    bool WriteString(const char* name, const std::string& text) const;
    // A value of exactly type and data.
    bool WriteValue(const char* name, DWORD type, const std::string& data) const;
    // Deletes a value; one that is already missing counts as deleted.
    bool DeleteValue(const char* name) const;
    // Deletes a subkey with everything under it; a missing one counts as deleted.
    bool DeleteSubkeyTree(const char* name) const;

    // The names of all subkeys, in enumeration order.
    std::vector<std::string> SubkeyNames() const;

    // All values with their types and data, by name.
    struct Value {
        DWORD type;
        std::string data;
    };
    std::map<std::string, Value> Values() const;

private:
    bool Check(LONG result) const;

    HKEY m_key = nullptr;
    mutable LONG m_lastResult = ERROR_SUCCESS;
};
