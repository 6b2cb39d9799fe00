/*
 * Keeps one static record of the module's handles and application object, which the accessors
 * read. Resource lookups try the resource handle first and fall back to the module's own handle
 * without checking that it has the resource.
 */
#include "ModuleState.h"
#include "ModulePath.h"
#include "WinApp.h"

// The linker puts this symbol at the module's load address, which is also its instance handle.
extern "C" IMAGE_DOS_HEADER __ImageBase;

static AFX_MODULE_STATE g_moduleState = {
    reinterpret_cast<HINSTANCE>(&__ImageBase),
    reinterpret_cast<HINSTANCE>(&__ImageBase),
    nullptr,
};

AFX_MODULE_STATE* AfxGetModuleState()
{
    return &g_moduleState;
}

HINSTANCE AfxGetInstanceHandle()
{
    return g_moduleState.m_hCurrentInstanceHandle;
}

HINSTANCE AfxGetResourceHandle()
{
    return g_moduleState.m_hCurrentResourceHandle;
}

HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type)
{
    HINSTANCE resources = AfxGetResourceHandle();
    if (resources && FindResourceA(resources, name, type))
        return resources;
    return AfxGetInstanceHandle();
}

CString AfxLoadString(UINT id)
{
    // Strings live in blocks of 16; find the block to pick the right module.
    LPCSTR block = MAKEINTRESOURCEA((id >> 4) + 1);
    // String 100 lies in block 7, since 100 / 16 is 6 and blocks count from 1.
    HINSTANCE module = AfxFindResourceHandle(block, MAKEINTRESOURCEA(6) /* RT_STRING */);
    CString text;
    int size = 256;
    for (;;) {
        int length = LoadStringA(module, id, text.GetBuffer(size - 1), size);
        // A result of size - 1 characters may have been cut, so it is read again with twice the
        // room; a missing string has length 0 and returns empty.
        if (length < size - 1) {
            text.ReleaseBuffer(length);
            return text;
        }
        size *= 2;
    }
}

CWinApp* AfxGetApp()
{
    return g_moduleState.m_pCurrentWinApp;
}

LPCSTR AfxGetAppName()
{
    if (CWinApp* app = AfxGetApp()) {
        if (app->m_pszAppName)
            return app->m_pszAppName;
    }
    static char baseName[MAX_PATH];
    if (!baseName[0])
        lstrcpynA(baseName, ModuleBaseNameOf(AfxGetInstanceHandle()), MAX_PATH);
    return baseName;
}
