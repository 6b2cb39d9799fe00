#include "SystemLibrary.h"
#include <string>

bool CSystemLibrary::Load()
{
    if (!m_tried) {
        m_tried = true;
        // By full path: never a library of that name from the program's or
        // the current folder.
        char folder[MAX_PATH];
        UINT length = GetSystemDirectoryA(folder, MAX_PATH);
        if (length > 0 && length < MAX_PATH)
            m_module = LoadLibraryA((std::string(folder, length) + "\\" + m_fileName).c_str());
    }
    return m_module != nullptr;
}

FARPROC CSystemLibrary::FindExport(const char* exportName)
{
    return Load() ? GetProcAddress(m_module, exportName) : nullptr;
}
