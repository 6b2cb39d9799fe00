// The process's side of the stand-in: its last error, its environment, its
// file name, the system's version, and a file system without files.
#include "StandIn.h"
#include "StandInState.h"
#include "TextTables.h"
#include <cstring>

namespace standin {

// One static object holds the settings; a fuzz target's setters write it, and the Win32 calls
// below, defined outside the namespace, read it. A setting therefore lasts until it is set again
// or Reset is called. File attributes and library loading ignore the state and fail for any name.
PlatformState& State()
{
    static PlatformState state;
    return state;
}

const std::string* FindEnvironmentVariable(const std::string& name)
{
    // The key is built as SetEnvironmentVariable builds it, so "Path" finds what was stored as
    // "PATH". The pointer returned leads into the map and dangles after Reset.
    auto found = State().environment.find(UpperCase(FromCodePage(name)));
    return found == State().environment.end() ? nullptr : &found->second.second;
}

void Reset()
{
    // This clears the last error too; the registry keeps its own state and needs its own reset.
    State() = PlatformState();
    registry::ResetRegistry();
}

void SetAnsiCodePage(UINT codePage)
{
    State().ansiCodePage = codePage;
}

void SetEnvironmentVariable(const std::string& name, const std::string& value)
{
    State().environment[UpperCase(FromCodePage(name))] = { name, value };
}

void SetWindowsVersion(DWORD platformId, DWORD majorVersion)
{
    State().platformId = platformId;
    State().majorVersion = majorVersion;
}

void SetProcessId(DWORD id)
{
    State().processId = id;
}

} // namespace standin

using namespace standin;

DWORD GetCurrentProcessId()
{
    return State().processId;
}

void GetSystemTimeAsFileTime(PFILETIME time)
{
    // FILETIME takes the low half first: 0x100000002 becomes low 2, high 1.
    ULONGLONG now = registry::Tick();
    *time = { static_cast<DWORD>(now), static_cast<DWORD>(now >> 32) };
}

DWORD GetLastError()
{
    return State().lastError;
}

void SetLastError(DWORD error)
{
    State().lastError = error;
}

// The program's file, as the installer places it.
DWORD GetModuleFileNameA(HMODULE, LPSTR fileName, DWORD size)
{
    const char PATH[] = "C:\\Program Files\\kr220dia\\kr220dia.exe";
    // Without this check, size - 1 below would wrap round to a huge copy.
    if (size == 0)
        return 0;
    DWORD length = sizeof PATH - 1;
    // The path has 38 characters, so 39 bytes hold it with its NUL. A result equal to size means
    // it was cut.
    if (size <= length) {
        // Cut, with the NUL, as the system does on a short buffer.
        memcpy(fileName, PATH, size - 1);
        fileName[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    memcpy(fileName, PATH, length + 1);
    return length;
}

BOOL GetVersionExA(LPOSVERSIONINFOA version)
{
    // The caller must fill in the structure's size beforehand; a larger structure passes, but only
    // the basic fields are written.
    if (!version || version->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    version->dwMajorVersion = State().majorVersion;
    version->dwMinorVersion = 0;
    version->dwBuildNumber = 0;
    version->dwPlatformId = State().platformId;
    version->szCSDVersion[0] = '\0';
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
}

DWORD GetFullPathNameA(LPCSTR fileName, DWORD size, LPSTR buffer, LPSTR* filePart)
{
    DWORD length = static_cast<DWORD>(strlen(fileName));
    if (filePart)
        *filePart = nullptr;
    // "a.txt" needs size 6 and then gives 5; with size 5 the result is 6 and the buffer stays
    // untouched.
    if (size <= length)
        return length + 1;
    memcpy(buffer, fileName, length + 1);
    return length;
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size)
{
    const char FOLDER[] = "C:\\Windows\\system32";
    if (size < sizeof FOLDER)
        return sizeof FOLDER;
    memcpy(buffer, FOLDER, sizeof FOLDER);
    return sizeof FOLDER - 1;
}

HMODULE LoadLibraryExA(LPCSTR, HANDLE, DWORD)
{
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE, LPCSTR)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

BOOL FreeLibrary(HMODULE)
{
    return FALSE;
}
