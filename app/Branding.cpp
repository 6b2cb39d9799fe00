/*
 * Holds the applet's display texts and lets registry values replace them. LoadBranding joins the
 * module's base name and each value name into a path under HKEY_LOCAL_MACHINE, reads it and puts a
 * heap copy into the table, where BrandingText looks texts up. FreeBranding releases the copies
 * and puts the built-in texts back, after which loading can start over. BrandingText hands out the
 * table's own pointers, so a caller must not keep one across a later load or free.
 */
#include "Branding.h"
#include "ModuleState.h"
#include <cstdlib>
#include <cstring>
#include <vector>

// isDefault tells who owns text: 1 marks a literal that must not be freed, 0 a malloc copy. The
// null valueName in the last row ends the loops below, so new rows go before it.
BrandingString BrandingTable[] = {
    { "Properties Name", "Vexo Tavrolin Properties", 1, "Vexo Tavrolin Properties" },
    { "Logo Text", "Vexo", 1, "Vexo" },
    { "Icon Name", "Tavrolin", 1, "Tavrolin" },
    { "Company URL", "http://www.vexo-networks.com/", 1, "http://www.vexo-networks.com/" },
    { "Title", "Tavrolin Information and Diagnostics", 1, "Tavrolin Information and Diagnostics" },
    { "LegalCopyright", "Copyright (C) 2000 Vexo Networks Inc.", 1, "Copyright (C) 2000 Vexo Networks Inc." },
    { nullptr, nullptr, 1, nullptr },
};

LPCSTR BrandingText(LPCSTR valueName)
{
    for (BrandingString* entry = BrandingTable; entry->valueName; ++entry) {
        if (strcmp(entry->valueName, valueName) == 0)
            return entry->text;
    }
    return "";
}

int ModuleBaseName(LPSTR destination, int limit)
{
    // Read the whole path, however long, so the base name is never cut.
    std::vector<char> path(MAX_PATH);
    DWORD length;
    for (;;) {
        length = GetModuleFileNameA(AfxGetResourceHandle(), path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            destination[0] = '\0';
            return 0;
        }
        // A cut path returns the full buffer size, so only a smaller length proves that the path
        // is whole. A path of 300 characters fills the first 260 bytes and fits after one doubling
        // to 520.
        if (length < path.size())
            break;
        path.resize(path.size() * 2);
    }

    const char* start = path.data();
    if (const char* backslash = strrchr(start, '\\'))
        start = backslash + 1;
    if (const char* slash = strrchr(start, '/'))
        start = slash + 1;
    // The name ends at its first dot: C:\Tools\kr220dia.cpl gives kr220dia, and a.b.cpl gives a.
    // The destination needs limit + 1 bytes, the last for the NUL.
    size_t baseLength = strcspn(start, ".");
    if (baseLength > static_cast<size_t>(limit))
        baseLength = static_cast<size_t>(limit);
    memcpy(destination, start, baseLength);
    destination[baseLength] = '\0';
    return static_cast<int>(baseLength);
}

namespace {

// Reads a string value's data into text. The data may lack its NUL or change
// size between the two queries: the buffer always ends in a NUL we placed,
// and a value that grew is read again.
LONG QueryStringData(HKEY key, LPCSTR valueName, DWORD size, std::vector<char>& text)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        // With size 8 the query may fill 9 of the 10 zeroed bytes, so the last one stays NUL
        // whatever the data holds.
        text.assign(size + 2, '\0');
        DWORD read = size + 1;
        LONG result = RegQueryValueExA(key, valueName, nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(text.data()), &read);
        if (result != ERROR_MORE_DATA)
            return result;
        size = read;
    }
    return ERROR_MORE_DATA;
}

} // namespace

LONG ReadRegistryString(HKEY root, LPCSTR path, CString& output)
{
    // The last backslash parts key from value: SOFTWARE\kr220dia\Logo Text opens SOFTWARE\kr220dia
    // and reads Logo Text. On a failure output keeps what it held.
    const char* lastBackslash = strrchr(path, '\\');
    if (!lastBackslash)
        return ERROR_INVALID_DATA;
    CString keyPath = CString(path).Left(static_cast<int>(lastBackslash - path));
    LPCSTR valueName = lastBackslash + 1;

    HKEY key;
    LONG result = RegOpenKeyExA(root, keyPath, 0, KEY_QUERY_VALUE, &key);
    if (result != ERROR_SUCCESS)
        return result;

    DWORD type = 0;
    DWORD size = 0;
    result = RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        std::vector<char> text;
        if (type == REG_SZ) {
            result = QueryStringData(key, valueName, size, text);
            if (result == ERROR_SUCCESS)
                output = text.data();
        } else if (type == REG_EXPAND_SZ) {
            result = QueryStringData(key, valueName, size, text);
            if (result == ERROR_SUCCESS) {
                DWORD expandedSize = ExpandEnvironmentStringsA(text.data(), nullptr, 0);
                std::vector<char> expanded(expandedSize + 1, '\0');
                if (expandedSize == 0 ||
                    ExpandEnvironmentStringsA(text.data(), expanded.data(), expandedSize) == 0)
                    result = static_cast<LONG>(GetLastError());
                else
                    output = expanded.data();
            }
        } else {
            result = ERROR_INVALID_DATA;
        }
    }
    RegCloseKey(key);
    return result;
}

void LoadBranding()
{
    char baseName[51];
    if (ModuleBaseName(baseName, 50) == 0)
        return;
    for (BrandingString* entry = BrandingTable; entry->valueName; ++entry) {
        CString path;
        path.Format("SOFTWARE\\%s\\%s", baseName, entry->valueName);
        CString value;
        if (ReadRegistryString(HKEY_LOCAL_MACHINE, path, value) != ERROR_SUCCESS)
            continue;
        // The new copy exists before the old text is freed, so a failed allocation leaves the
        // entry with a usable text.
        char* copy = static_cast<char*>(malloc(static_cast<size_t>(value.GetLength()) + 1));
        if (!copy)
            continue;
        memcpy(copy, value.GetString(), static_cast<size_t>(value.GetLength()) + 1);
        if (!entry->isDefault)
            free(const_cast<char*>(entry->text));
        entry->text = copy;
        entry->isDefault = 0;
    }
}

void FreeBranding()
{
    for (BrandingString* entry = BrandingTable; entry->valueName; ++entry) {
        if (entry->isDefault)
            continue;
        free(const_cast<char*>(entry->text));
        entry->text = entry->defaultText;
        entry->isDefault = 1;
    }
}
