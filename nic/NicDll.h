// CNicDll: one loaded NIC plug-in with its resolved entry points and its
// adapter picture. Deleting it unloads the library.
#pragma once
#include "Gdi.h"
#include "NicPlugin.h"
#include "String.h"

class CNicDll : public CObject {
public:
    CNicDll() = default;
    CNicDll(const CNicDll&) = delete;
    CNicDll& operator=(const CNicDll&) = delete;
    ~CNicDll() override;

    // Loads the plug-in (where LoadOwnLibrary finds it) and resolves its
    // entry points. A plug-in that lacks
    // one of the entry points the program calls is unloaded again. Returns 0,
    // or the system's error code.
    int Load(const CString& fileName);

    // The plug-in's adapter picture, loaded on first request; null when it
    // has none. Owned by this object.
    CBitmap* GetPicture();

    CString* m_fileName = nullptr;
    HMODULE m_hModule = nullptr;
    CBitmap* m_picture = nullptr;
    NicEntryPoints m_entry;
    // The optional NicStatusReport; null when the plug-in lacks it.
    NicStatusReportFn m_statusReport = nullptr;
};

// The ";"-separated plug-in list from the registry value
// SOFTWARE\<program base name>\nicdlls, or "KR220NIC.DLL" when it is unusable.
const char* GetNicDllList();
// The same list as the program with the given base name reads it.
const char* GetNicDllListOf(const char* programBaseName);
