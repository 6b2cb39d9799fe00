// The one way this program loads a library, with one search policy:
// - our own libraries (plug-ins, the driver's control library) by full path,
//   from the folder of the program's own file (the program, or the applet
//   file wherever its host lives), else from the system folder;
// - the system's libraries from the system folder only.
// The current folder and the PATH are never searched, and a loaded library's
// own libraries come from its folder and the system folder.
#pragma once
#include "String.h"
#include <windows.h>

// The full path an own library named fileName is loaded from: a bare file
// name beside the program's own file, else in the system folder, else
// nowhere (empty); a name with a folder as written, made full.
CString FindOwnLibrary(const char* fileName);

// Loads an own library from where FindOwnLibrary finds it. Null, with the
// system's error code in GetLastError, when it cannot.
HMODULE LoadOwnLibrary(const char* fileName);

// Loads a library of the system from the system folder. Null when it cannot.
HMODULE LoadSystemLibrary(const char* fileName);

// A library of the system that the program needs only for some later click
// (the notification area, a link, the About box, the log view). It is loaded
// on first use and stays loaded until the process ends; start-up and memory
// do not pay for it before then.
class CSystemLibrary {
public:
    explicit CSystemLibrary(const char* fileName) : m_fileName(fileName) {}
    CSystemLibrary(const CSystemLibrary&) = delete;
    CSystemLibrary& operator=(const CSystemLibrary&) = delete;

    // Loads the library on the first call; false when it cannot be loaded.
    bool Load();
    // One of its functions, or null when the library or the export is missing.
    template <class Function> Function Find(const char* exportName)
    {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(FindExport(exportName)));
    }

private:
    FARPROC FindExport(const char* exportName);

    const char* m_fileName;
    HMODULE m_module = nullptr;
    bool m_tried = false;
};
