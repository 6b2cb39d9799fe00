// CRegistryKey: one open registry key, closed when the object goes. Reads and
// writes report success; callers decide what a failure means.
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

    // A value of at most 4 bytes, whatever its type, read as a number.
    bool ReadDword(const char* name, DWORD* value) const;
    // A value of at most size bytes, whatever its type; *size gets its length.
    bool ReadBytes(const char* name, void* data, DWORD* size) const;
    bool WriteDword(const char* name, DWORD value) const;
    bool WriteString(const char* name, const std::string& text) const;

    // The names of all subkeys, in enumeration order.
    std::vector<std::string> SubkeyNames() const;

    // All values with their types and data, by name.
    struct Value {
        DWORD type;
        std::string data;
    };
    std::map<std::string, Value> Values() const;

private:
    HKEY m_key = nullptr;
};
