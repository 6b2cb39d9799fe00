#include "DriverControl.h"
#include "ModuleState.h"
#include <string>

const char DRIVER_CONTROL_LIBRARY[] = "kr220ctl.dll";

namespace {

// The library beside this program file, or else the system's own copy; never
// one from the current directory or the search path.
HMODULE LoadDriverControlLibrary()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(AfxGetInstanceHandle(), path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        std::string beside(path, length);
        beside = beside.substr(0, beside.find_last_of('\\') + 1) + DRIVER_CONTROL_LIBRARY;
        if (HMODULE library = LoadLibraryExA(beside.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH))
            return library;
    }
    return LoadLibraryExA(DRIVER_CONTROL_LIBRARY, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

} // namespace

CDriverControl::CDriverControl() : m_library(LoadDriverControlLibrary())
{
    if (m_library)
        m_command = reinterpret_cast<LumControlIfCmdProc>(
            reinterpret_cast<void*>(GetProcAddress(m_library, "LumControlIfCmd")));
}

CDriverControl::~CDriverControl()
{
    if (m_library)
        FreeLibrary(m_library);
}

int CDriverControl::SetEnabled(bool on)
{
    int32_t value = on ? 1 : 0;
    return Send(COS_CMD_SET_ENABLED, &value, sizeof value);
}

int CDriverControl::SetTable(const CosTableRecord* records, int count)
{
    return Send(COS_CMD_SET_TABLE, const_cast<CosTableRecord*>(records),
         static_cast<uint32_t>(sizeof(CosTableRecord) * static_cast<size_t>(count)));
}

int CDriverControl::Send(int32_t command, void* buffer, uint32_t length)
{
    // No driver control library: nothing to tell, and nothing went wrong.
    if (!m_command)
        return 0;
    return m_command(-1, command, buffer, &length, 2, 0);
}
