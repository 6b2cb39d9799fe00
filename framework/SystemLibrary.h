// A library of the system that the program needs only for some later click
// (the notification area, a link, the About box, the log view). It is loaded
// on first use, from the system folder by its full path, and stays loaded
// until the process ends; start-up and memory do not pay for it before then.
#pragma once
#include <windows.h>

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
