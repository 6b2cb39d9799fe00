// Per-module state. Every module (the program, the applet file, each plug-in)
// links its own copy of this layer, so each copy's state names its own module:
// a plug-in's page loads its template and strings from the plug-in itself.
#pragma once
#include "String.h"
#include <windows.h>

class CWinApp;

struct AFX_MODULE_STATE {
    HINSTANCE m_hCurrentInstanceHandle;   // the module that holds this code
    HINSTANCE m_hCurrentResourceHandle;   // where resources are looked up first
    CWinApp* m_pCurrentWinApp;            // the module's application object, if any
};

AFX_MODULE_STATE* AfxGetModuleState();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

// The module that holds the given resource: the resource module when it has
// it, else the module's own file.
HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type);

// Loads a string of the module's own string table; empty when there is none.
CString AfxLoadString(UINT id);

CWinApp* AfxGetApp();

// Title used for message boxes: the application's name, or the module's file
// base name when there is no application object.
LPCSTR AfxGetAppName();
