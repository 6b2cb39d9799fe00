/*
 * Resolves library names to paths before loading, so a bare name is not left to the system's usual
 * search order. FindOwnLibrary looks in the module's folder and then the system folder, while
 * LoadSystemLibrary uses the system folder alone; both routes load through LoadFullPath.
 * CSystemLibrary delays its load until first use and keeps the outcome.
 */
#include "LibraryLoader.h"
#include "ModulePath.h"
#include "ModuleState.h"
#include <cstring>

namespace {

// A loaded library's own libraries: from its folder and the system folder.
const DWORD DEPENDENCY_SEARCH = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

// A colon counts too, so a drive-relative name such as "C:x.dll" is treated as a path.
bool HasFolder(const char* fileName)
{
    return strpbrk(fileName, "\\/:") != nullptr;
}

bool FileExists(const CString& path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString SystemFolder()
{
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    // An empty result tells callers that the folder is unknown or too long for the buffer.
    if (length == 0 || length >= MAX_PATH - 1)
        return CString();
    CString folder = path;
    folder += "\\";
    return folder;
}

HMODULE LoadFullPath(const CString& path)
{
    HMODULE module = LoadLibraryExA(path, nullptr, DEPENDENCY_SEARCH);
    // Systems without those search flags refuse them; a full path then loads
    // the library's own libraries from its folder first.
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER)
        module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module;
}

} // namespace

CString FindOwnLibrary(const char* fileName)
{
    if (HasFolder(fileName)) {
        char full[MAX_PATH];
        DWORD length = GetFullPathNameA(fileName, MAX_PATH, full, nullptr);
        // Only the path is worked out here; whether the file exists shows when it is loaded.
        return length > 0 && length < MAX_PATH ? CString(full) : CString(fileName);
    }
    for (const CString& folder : { ModuleFolder(AfxGetInstanceHandle()), SystemFolder() }) {
        CString path = folder;
        path += fileName;
        // With an empty folder the path would be the bare name, which would be tested against the
        // current directory, so such a folder is skipped.
        if (!folder.IsEmpty() && FileExists(path))
            return path;
    }
    return CString();
}

HMODULE LoadOwnLibrary(const char* fileName)
{
    CString path = FindOwnLibrary(fileName);
    if (path.IsEmpty()) {
        // Sets the error a failed system load would give, so callers can use GetLastError either
        // way.
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return LoadFullPath(path);
}

HMODULE LoadSystemLibrary(const char* fileName)
{
    CString path = SystemFolder();
    if (path.IsEmpty())
        return nullptr;
    path += fileName;
    return LoadFullPath(path);
}

bool CSystemLibrary::Load()
{
    if (!m_tried) {
        // Marks the attempt whatever its outcome: a library that failed to load is not tried
        // again.
        m_tried = true;
        m_module = LoadSystemLibrary(m_fileName);
    }
    return m_module != nullptr;
}

FARPROC CSystemLibrary::FindExport(const char* exportName)
{
    // Null means either that the library did not load or that it lacks the export.
    return Load() ? GetProcAddress(m_module, exportName) : nullptr;
}
