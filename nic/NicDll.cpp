/*
 * Turns a plug-in's file name into a table of callable entry points, and finds the list of such
 * names in the registry. Load maps the library, checks the required exports, fills m_entry and
 * only then calls an entry point, Version. GetPicture calls through m_entry, so it needs a
 * successful Load before it.
 */
#include "NicDll.h"
#include "LibraryLoader.h"
#include "ModulePath.h"
#include "RegistryKey.h"
#include <cstring>

namespace {

const char DEFAULT_NIC_DLL[] = "KR220NIC.DLL";

// Backs the pointers that both list functions return, so a later call can change or invalidate an
// earlier result.
CString g_nicDllList;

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

int CNicDll::Load(const CString& fileName)
{
    m_fileName = new CString(fileName);

    m_hModule = LoadOwnLibrary(fileName);
    if (!m_hModule)
        return static_cast<int>(GetLastError());

    if (!ExportsEverythingCalled(m_hModule)) {
        FreeLibrary(m_hModule);
        m_hModule = nullptr;
        return ERROR_PROC_NOT_FOUND;
    }

    for (const NicEntryRow* row = NicEntryTable; row->name; ++row) {
        FARPROC address = GetProcAddress(m_hModule, row->name);
        // The slots have different function types, so the address is copied as bytes to the row's
        // offset; a missing export that is not required leaves null there.
        memcpy(reinterpret_cast<char*>(&m_entry) + row->offset, &address, sizeof address);
    }

    m_statusReport = reinterpret_cast<NicStatusReportFn>(
        reinterpret_cast<void*>(GetProcAddress(m_hModule, NIC_STATUS_REPORT_ENTRY)));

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
    CString path = ProgramKeyPathOf(programBaseName);
    path += "\\nicdlls";
    if (ReadRegistryString(HKEY_LOCAL_MACHINE, path, g_nicDllList) != ERROR_SUCCESS)
        g_nicDllList.Empty();
    return g_nicDllList.IsEmpty() ? DEFAULT_NIC_DLL : g_nicDllList.GetString();
}
