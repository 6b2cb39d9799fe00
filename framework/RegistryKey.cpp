#include "RegistryKey.h"
#include <cstring>

namespace {
// Longest key name, and longest value name, the registry allows, plus the NUL.
const DWORD MAX_KEY_NAME = 256;
const DWORD MAX_VALUE_NAME = 16384;

// Reads a string value's data into text. The data may lack its NUL or change
// size between the two queries: the buffer always ends in a NUL we placed,
// and a value that grew is read again.
LONG QueryStringData(HKEY key, const char* name, DWORD size, std::vector<char>& text)
{
    // Each retry uses the size the system just reported. A value that outgrows the buffer four
    // times in a row is given up with ERROR_MORE_DATA.
    for (int attempt = 0; attempt < 4; ++attempt) {
        text.assign(size + 2, '\0');
        // One byte less than the buffer is offered, so the last one stays NUL: for size 5 the
        // buffer has 7 bytes and the call may fill 6.
        DWORD read = size + 1;
        LONG result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &read);
        if (result != ERROR_MORE_DATA)
            return result;
        size = read;
    }
    return ERROR_MORE_DATA;
}

LONG ExpandVariables(const std::vector<char>& text, CString& output)
{
    // With no buffer the call returns the size needed, including the NUL. The output is assigned
    // only after the second call succeeds.
    DWORD expandedSize = ExpandEnvironmentStringsA(text.data(), nullptr, 0);
    std::vector<char> expanded(expandedSize + 1, '\0');
    if (expandedSize == 0 || ExpandEnvironmentStringsA(text.data(), expanded.data(), expandedSize) == 0)
        return static_cast<LONG>(GetLastError());
    output = expanded.data();
    return ERROR_SUCCESS;
}

} // namespace

// m_lastResult is mutable so that the const read and write methods can record their result here
// too.
bool CRegistryKey::Check(LONG result) const
{
    m_lastResult = result;
    return result == ERROR_SUCCESS;
}

bool CRegistryKey::Create(HKEY parent, const char* path, bool* createdNew)
{
    Close();
    DWORD disposition = 0;
    bool created = Check(RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                         &m_key, &disposition));
    if (createdNew)
        *createdNew = created && disposition == REG_CREATED_NEW_KEY;
    return created;
}

bool CRegistryKey::Open(HKEY parent, const char* path)
{
    Close();
    return Check(RegOpenKeyExA(parent, path, 0, KEY_ALL_ACCESS, &m_key));
}

LONG CRegistryKey::OpenToRead(HKEY parent, const char* path)
{
    Close();
    LONG result = RegOpenKeyExA(parent, path, 0, KEY_READ, &m_key);
    // Keeps Close and the destructor from closing a handle that was never opened.
    if (result != ERROR_SUCCESS)
        m_key = nullptr;
    return result;
}

// The object owns the key from here on and closes it, so the caller must not.
void CRegistryKey::Attach(HKEY key)
{
    Close();
    m_key = key;
}

void CRegistryKey::Close()
{
    if (m_key)
        RegCloseKey(m_key);
    m_key = nullptr;
}

bool CRegistryKey::ReadDword(const char* name, DWORD* value) const
{
    // Starting from zero makes a shorter value come out right: a single byte 5 reads as 5. A value
    // over 4 bytes fails, and the caller's number stays as it was.
    DWORD read = 0;
    DWORD size = sizeof read;
    if (!ReadBytes(name, &read, &size))
        return false;
    *value = read;
    return true;
}

bool CRegistryKey::ReadBytes(const char* name, void* data, DWORD* size) const
{
    return Check(RegQueryValueExA(m_key, name, nullptr, nullptr, static_cast<BYTE*>(data), size));
}

LONG CRegistryKey::ReadString(const char* name, CString& text) const
{
    DWORD type = 0;
    DWORD size = 0;
    LONG result = RegQueryValueExA(m_key, name, nullptr, &type, nullptr, &size);
    if (result != ERROR_SUCCESS)
        return result;
    // The type is checked before the data is fetched, so a number or a multi-string never reaches
    // the text conversion.
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_INVALID_DATA;
    std::vector<char> data;
    result = QueryStringData(m_key, name, size, data);
    if (result != ERROR_SUCCESS)
        return result;
    if (type == REG_EXPAND_SZ)
        return ExpandVariables(data, text);
    text = data.data();
    return ERROR_SUCCESS;
}

bool CRegistryKey::WriteDword(const char* name, DWORD value) const
{
    return WriteValue(name, REG_DWORD, std::string(reinterpret_cast<const char*>(&value), sizeof value));
}

bool CRegistryKey::WriteString(const char* name, const std::string& text) const
{
    // The stored size counts the closing NUL: "abc" is written as 4 bytes.
    return WriteValue(name, REG_SZ, std::string(text.c_str(), text.size() + 1));
}

bool CRegistryKey::WriteValue(const char* name, DWORD type, const std::string& data) const
{
    return Check(RegSetValueExA(m_key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                static_cast<DWORD>(data.size())));
}

bool CRegistryKey::DeleteValue(const char* name) const
{
    LONG result = RegDeleteValueA(m_key, name);
    // LastResult reports success as well when the value was already missing.
    return Check(result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result);
}

bool CRegistryKey::DeleteSubkeyTree(const char* name) const
{
    // The name must not be null: RegDeleteTreeA would then empty this key itself.
    LONG result = RegDeleteTreeA(m_key, name);
    return Check(result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result);
}

DWORD CRegistryKey::SubkeyCount() const
{
    DWORD count = 0;
    // A failed query and a key without subkeys both give 0, and LastResult is left alone.
    if (RegQueryInfoKeyA(m_key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return count;
}

std::vector<std::string> CRegistryKey::SubkeyNames() const
{
    std::vector<std::string> names;
    char name[MAX_KEY_NAME];
    for (DWORD index = 0;; ++index) {
        // The call replaces length with the name's own length, so the full room must be set again
        // for each subkey.
        DWORD length = sizeof name;
        // Running out of subkeys ends the loop, and so does any other error, which leaves the
        // names found so far.
        if (RegEnumKeyExA(m_key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

std::vector<std::wstring> CRegistryKey::WideSubkeyNames() const
{
    std::vector<std::wstring> names;
    wchar_t name[MAX_KEY_NAME];
    for (DWORD index = 0;; ++index) {
        // Counted in characters, not bytes; sizeof would claim 512 where 256 fit.
        DWORD length = MAX_KEY_NAME;
        if (RegEnumKeyExW(m_key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

std::map<std::string, CRegistryKey::Value> CRegistryKey::Values() const
{
    std::map<std::string, Value> values;
    DWORD longestName = 0, largestData = 0;
    if (RegQueryInfoKeyA(m_key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName,
                         &largestData, nullptr, nullptr) != ERROR_SUCCESS)
        return values;
    // The reported longest name leaves out the NUL, which the enumeration needs room for.
    std::vector<char> name(longestName + 1);
    std::vector<BYTE> data(largestData + 1);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        LONG result = RegEnumValueA(m_key, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize);
        if (result == ERROR_MORE_DATA) {
            // The key changed since it was measured: measure again.
            name.resize(name.size() * 2 + MAX_VALUE_NAME);
            data.resize(data.size() * 2 + 256);
            // Cancels the loop's ++index so the same value is read again; at index 0 the unsigned
            // number wraps round and back to 0.
            --index;
            continue;
        }
        if (result != ERROR_SUCCESS)
            break;
        // Both lengths are those of this value, so zero bytes inside the data are kept.
        values[std::string(name.data(), nameLength)] = { type, std::string(reinterpret_cast<char*>(data.data()), dataSize) };
    }
    return values;
}

LONG ReadRegistryString(HKEY root, LPCSTR path, CString& output)
{
    // The last backslash parts key from value: "SOFTWARE\App\Title" reads Title in SOFTWARE\App. A
    // path ending in a backslash reads the key's default value.
    const char* lastBackslash = strrchr(path, '\\');
    if (!lastBackslash)
        return ERROR_INVALID_DATA;
    CString keyPath = CString(path).Left(static_cast<int>(lastBackslash - path));
    CRegistryKey key;
    LONG result = key.OpenToRead(root, keyPath);
    if (result != ERROR_SUCCESS)
        return result;
    return key.ReadString(lastBackslash + 1, output);
}

LONG CRegistryKey::ReadTypedDword(const char* name, DWORD* value) const
{
    DWORD type = 0, data = 0, size = sizeof data;
    LONG result = RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    m_lastResult = result;
    // A value over 4 bytes, such as a REG_QWORD, comes back as ERROR_MORE_DATA and is reported as
    // a wrong type. LastResult still holds the system's own code.
    if (result == ERROR_MORE_DATA || (result == ERROR_SUCCESS && (type != REG_DWORD || size != sizeof data)))
        return ERROR_INVALID_DATA;
    if (result == ERROR_SUCCESS)
        *value = data;
    return result;
}

bool CRegistryKey::ReadValue(const char* name, Value& value) const
{
    DWORD type = 0, size = 0;
    if (!Check(RegQueryValueExA(m_key, name, nullptr, &type, nullptr, &size)))
        return false;
    // Room for the closing NULs a text value may lack.
    std::string data(size + 2, '\0');
    if (!Check(RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size)))
        return false;
    // Drops the spare bytes, so type and data given to WriteValue store the same value again.
    data.resize(size);
    value = { type, data };
    return true;
}

bool CRegistryKey::ReadWriteStamp(ULONGLONG* lastWrite, DWORD* valueCount) const
{
    // The time's two 32-bit halves are joined into one number that can be compared directly: high
    // 1 and low 5 give 4294967301. Both outputs are set only on success.
    FILETIME time = {};
    DWORD values = 0;
    if (!Check(RegQueryInfoKeyA(m_key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                                nullptr, &time)))
        return false;
    *lastWrite = (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    *valueCount = values;
    return true;
}
