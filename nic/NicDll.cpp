#include "NicDll.h"
#include "Branding.h"
#include "ModuleState.h"
#include <cstring>

namespace {

const char DEFAULT_NIC_DLL[] = "KR220NIC.DLL";

CString g_nicDllList;

// Where a plug-in's own libraries are looked for: its folder and the system
// folder, never the current folder or the PATH.
const DWORD PLUGIN_SEARCH = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

bool HasFolder(const CString& fileName)
{
    return strpbrk(fileName, "\\/:") != nullptr;
}

bool FileExists(const CString& path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder of a module, with its trailing backslash; empty when unknown.
CString FolderOf(HMODULE module)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return CString();
    char* lastBackslash = strrchr(path, '\\');
    if (!lastBackslash)
        return CString();
    lastBackslash[1] = '\0';
    return path;
}

CString SystemFolder()
{
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH - 1)
        return CString();
    CString folder = path;
    folder += "\\";
    return folder;
}

HMODULE LoadPlugin(const CString& path)
{
    HMODULE module = LoadLibraryExA(path, nullptr, PLUGIN_SEARCH);
    // Systems without those search flags refuse them; a full path then loads
    // the plug-in's own libraries from its folder first.
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER)
        module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module;
}

bool ExportsEverythingCalled(HMODULE module)
{
    for (LPCSTR name : NicRequiredEntries) {
        if (!GetProcAddress(module, name))
            return false;
    }
    return true;
}

} // namespace

CNicDll::~CNicDll()
{
    delete m_fileName;
    delete m_picture;
    if (m_hModule)
        FreeLibrary(m_hModule);
}

CString ResolvePluginPath(const CString& fileName)
{
    if (HasFolder(fileName)) {
        char full[MAX_PATH];
        DWORD length = GetFullPathNameA(fileName, MAX_PATH, full, nullptr);
        return length > 0 && length < MAX_PATH ? CString(full) : fileName;
    }
    // The program's own module: the program file, or the applet file wherever
    // the host that loaded it lives.
    for (const CString& folder : { FolderOf(AfxGetInstanceHandle()), SystemFolder() }) {
        CString path = folder;
        path += fileName;
        if (!folder.IsEmpty() && FileExists(path))
            return path;
    }
    return CString();
}

int CNicDll::Load(const CString& fileName)
{
    m_fileName = new CString(fileName);

    CString path = ResolvePluginPath(fileName);
    if (path.IsEmpty())
        return ERROR_MOD_NOT_FOUND;
    m_hModule = LoadPlugin(path);
    if (!m_hModule)
        return static_cast<int>(GetLastError());

    if (!ExportsEverythingCalled(m_hModule)) {
        FreeLibrary(m_hModule);
        m_hModule = nullptr;
        return ERROR_PROC_NOT_FOUND;
    }

    for (const NicEntryRow* row = NicEntryTable; row->name; ++row) {
        FARPROC address = GetProcAddress(m_hModule, row->name);
        memcpy(reinterpret_cast<char*>(&m_entry) + row->offset, &address, sizeof address);
    }

    int version = 0;
    m_entry.Version(&version);
    return 0;
}

CBitmap* CNicDll::GetPicture()
{
    if (m_picture)
        return m_picture;
    LPCSTR name = m_entry.Picture();
    if (!name)
        return nullptr;
    HBITMAP bitmap = LoadBitmapA(m_hModule, name);
    if (!bitmap)
        return nullptr;
    m_picture = new CBitmap;
    m_picture->Attach(bitmap);
    return m_picture;
}

const char* GetNicDllList()
{
    char baseName[51];
    if (ModuleBaseName(baseName, 50) == 0)
        return DEFAULT_NIC_DLL;
    return GetNicDllListOf(baseName);
}

const char* GetNicDllListOf(const char* programBaseName)
{
    CString path;
    path.Format("SOFTWARE\\%s\\nicdlls", programBaseName);
    if (ReadRegistryString(HKEY_LOCAL_MACHINE, path, g_nicDllList) != ERROR_SUCCESS)
        g_nicDllList.Empty();
    return g_nicDllList.IsEmpty() ? DEFAULT_NIC_DLL : g_nicDllList.GetString();
}
