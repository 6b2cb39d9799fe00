/*
 * Reads keys under HKEY_LOCAL_MACHINE back through the Win32 calls, so that a target can compare
 * what is stored before and after a change. Each reader opens its key, copies out what it needs
 * and closes it; a key that does not open reads as empty.
 */
#include "RegistryView.h"
#include <vector>

std::string FoldedName(const std::string& name)
{
    std::vector<wchar_t> wide(name.size() + 1);
    int length = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    // The converted length counts the terminating NUL, which is left out here: "abc" converts to 4
    // and 3 characters are upper-cased.
    CharUpperBuffW(wide.data(), static_cast<DWORD>(length > 0 ? length - 1 : 0));
    std::vector<char> folded(name.size() + 1);
    WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, folded.data(), static_cast<int>(folded.size()), nullptr, nullptr);
    return std::string(folded.data(), name.size());
}

namespace {

// Null stands for any failure to open, not only a missing key; a handle returned is the caller's
// to close.
HKEY OpenToRead(const std::string& path)
{
    HKEY key = nullptr;
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

} // namespace

std::map<std::string, StoredValue> ReadKeyValues(const std::string& path)
{
    std::map<std::string, StoredValue> values;
    HKEY key = OpenToRead(path);
    if (!key)
        return values;
    std::vector<char> name(16384);
    std::vector<BYTE> data(1 << 16);
    for (DWORD index = 0;; ++index) {
        // The call overwrites both sizes with the lengths it found, so they are set back to the
        // full room for each value.
        DWORD nameSize = static_cast<DWORD>(name.size()), dataSize = static_cast<DWORD>(data.size()), type = 0;
        if (RegEnumValueA(key, index, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS)
            break;
        std::string text(name.data(), nameSize);
        // Names differing only in case share one entry. The data keeps a string's stored NUL,
        // since dataSize counts it.
        values[FoldedName(text)] = { text, type, std::string(reinterpret_cast<char*>(data.data()), dataSize) };
    }
    RegCloseKey(key);
    return values;
}

std::vector<std::string> ReadSubkeyNames(const std::string& path)
{
    std::vector<std::string> names;
    HKEY key = OpenToRead(path);
    if (!key)
        return names;
    // Room for the registry's longest key name, 255 characters, and its NUL.
    char name[256];
    for (DWORD index = 0;; ++index) {
        DWORD size = sizeof name;
        if (RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, size);
    }
    RegCloseKey(key);
    return names;
}

bool KeyExists(const std::string& path)
{
    HKEY key = OpenToRead(path);
    if (key)
        RegCloseKey(key);
    return key != nullptr;
}
