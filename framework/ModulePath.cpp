/*
 * Turns a module handle into names. ModuleFilePath does the reading, and the folder and base name
 * functions cut their piece out of its result, so a failed read reaches callers as an empty
 * string. ProgramKeyPath builds a registry path on the base name of the resource module.
 */
#include "ModulePath.h"
#include "ModuleState.h"
#include <cstring>
#include <vector>

CString ModuleFilePath(HMODULE module)
{
    // Read the whole path, however long, so no part of it is ever cut.
    std::vector<char> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return CString();
        // A cut path returns the full buffer size, so only a smaller length proves it whole; 300
        // characters fail at 260 bytes and fit at 520.
        if (length < path.size())
            return CString(path.data());
        path.resize(path.size() * 2);
    }
}

CString ModuleFolder(HMODULE module)
{
    CString path = ModuleFilePath(module);
    const char* lastBackslash = strrchr(path, '\\');
    if (!lastBackslash)
        return CString();
    return path.Left(static_cast<int>(lastBackslash - path.GetString()) + 1);
}

CString ModuleBaseNameOf(HMODULE module)
{
    CString path = ModuleFilePath(module);
    const char* start = path;
    if (const char* backslash = strrchr(start, '\\'))
        start = backslash + 1;
    if (const char* slash = strrchr(start, '/'))
        start = slash + 1;
    // Ends at the first dot, not the last: "my.tool.exe" gives "my".
    return CString(start).Left(static_cast<int>(strcspn(start, ".")));
}

int ModuleBaseName(LPSTR destination, int limit)
{
    CString baseName = ModuleBaseNameOf(AfxGetResourceHandle());
    int length = baseName.GetLength() < limit ? baseName.GetLength() : limit;
    memcpy(destination, baseName.GetString(), static_cast<size_t>(length));
    destination[length] = '\0';
    return length;
}

CString ProgramKeyPathOf(LPCSTR programBaseName)
{
    CString path;
    path.Format("SOFTWARE\\%s", programBaseName);
    return path;
}

CString ProgramKeyPath()
{
    char baseName[MAX_PATH];
    return ModuleBaseName(baseName, MAX_PATH) > 0 ? ProgramKeyPathOf(baseName) : CString();
}
