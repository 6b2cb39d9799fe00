/*
 * Loads the control library, looks up its one entry and passes commands through it until the
 * object is destroyed.
 */
#include "DriverControl.h"
#include "LibraryLoader.h"

const char DRIVER_CONTROL_LIBRARY[] = "kr220ctl.dll";

CDriverControl::CDriverControl() : m_library(LoadOwnLibrary(DRIVER_CONTROL_LIBRARY))
{
    if (m_library)
        m_command = reinterpret_cast<LumControlIfCmdProc>(
            reinterpret_cast<void*>(GetProcAddress(m_library, "LumControlIfCmd")));
    // Read before any other call can replace the error code. The fallback keeps LoadError nonzero
    // whenever the entry is missing.
    if (!m_command)
        m_loadError = GetLastError() ? GetLastError() : static_cast<DWORD>(ERROR_MOD_NOT_FOUND);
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
    // The length is in bytes: 2 entries and the terminator make 3 * 16 = 48.
    return Send(COS_CMD_SET_TABLE, const_cast<CosTableRecord*>(records),
         static_cast<uint32_t>(sizeof(CosTableRecord) * static_cast<size_t>(count)));
}

int CDriverControl::Send(int32_t command, void* buffer, uint32_t length)
{
    // No driver control library: nothing to tell, and nothing went wrong.
    if (!m_command)
        return 0;
    // The entry gets the address of the local length, so a changed length does not reach the
    // caller.
    return m_command(-1, command, buffer, &length, 2, 0);
}
