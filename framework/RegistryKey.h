// CRegistryKey: one open registry key, closed when the object goes. Reads and
// writes report success; callers decide what a failure means, and LastResult
// tells the system's reason. The one registry reader and writer of the program.
#pragma once
#include "String.h"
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

    // Opens the key with full access, creating it when it is missing;
    // *createdNew (when given) tells whether this call created it.
    bool Create(HKEY parent, const char* path, bool* createdNew = nullptr);
    // Opens an existing key with full access.
    bool Open(HKEY parent, const char* path);
    // Opens an existing key to read its values and subkeys; returns the
    // registry's error code.
    LONG OpenToRead(HKEY parent, const char* path);
    // Takes over a key opened elsewhere (by the system's device calls, say).
    void Attach(HKEY key);
    void Close();
    operator HKEY() const { return m_key; }
    // The system's result of the last open, read, write or delete.
    LONG LastResult() const { return m_lastResult; }

    // A value of at most 4 bytes, whatever its type, read as a number.
    bool ReadDword(const char* name, DWORD* value) const;
    // A REG_DWORD value of exactly 4 bytes. Returns the registry's error code
    // (ERROR_FILE_NOT_FOUND for a missing value), ERROR_INVALID_DATA for a
    // value of another type or size; value is changed only on success.
    LONG ReadTypedDword(const char* name, DWORD* value) const;
    // A value of at most size bytes, whatever its type; *size gets its length.
    bool ReadBytes(const char* name, void* data, DWORD* size) const;
    // A REG_SZ or REG_EXPAND_SZ value, the latter with its %VARIABLES%
    // expanded. Returns the registry's error code, ERROR_INVALID_DATA for a
    // value of another type; text is changed only on success.
    LONG ReadString(const char* name, CString& text) const;
    bool WriteDword(const char* name, DWORD value) const;
    bool WriteString(const char* name, const std::string& text) const;
    // A value of exactly type and data.
    bool WriteValue(const char* name, DWORD type, const std::string& data) const;
    // Deletes a value; one that is already missing counts as deleted.
    bool DeleteValue(const char* name) const;
    // Deletes a subkey with everything under it; a missing one counts as deleted.
    bool DeleteSubkeyTree(const char* name) const;

    // How many subkeys the key has; 0 when it cannot tell.
    DWORD SubkeyCount() const;
    // The names of all subkeys, in enumeration order.
    std::vector<std::string> SubkeyNames() const;
    // The same as the registry holds them, in Unicode: names that the 8-bit
    // calls would show changed come through as they are.
    std::vector<std::wstring> WideSubkeyNames() const;

    // All values with their types and data, by name.
    struct Value {
        DWORD type;
        std::string data;
    };
    std::map<std::string, Value> Values() const;
    // One value with its type and data; false when it cannot be read.
    bool ReadValue(const char* name, Value& value) const;

    // The key's last write time (a FILETIME as a number) and its number of
    // values; false when they cannot be read.
    bool ReadWriteStamp(ULONGLONG* lastWrite, DWORD* valueCount) const;

private:
    bool Check(LONG result) const;

    HKEY m_key = nullptr;
    mutable LONG m_lastResult = ERROR_SUCCESS;
};

// Reads the REG_SZ or REG_EXPAND_SZ value named by path ("key path\value
// name") under root. Returns a Win32 error code; output is changed only on
// success. REG_EXPAND_SZ values come back with their %VARIABLES% expanded.
LONG ReadRegistryString(HKEY root, LPCSTR path, CString& output);
