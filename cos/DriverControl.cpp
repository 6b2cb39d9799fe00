#include "DriverControl.h"
#include "LibraryLoader.h"

const char DRIVER_CONTROL_LIBRARY[] = "kr220ctl.dll";

CDriverControl::CDriverControl() : m_library(LoadOwnLibrary(DRIVER_CONTROL_LIBRARY))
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

void CDriverControl::SetEnabled(bool on)
{
    int32_t value = on ? 1 : 0;
    Send(COS_CMD_SET_ENABLED, &value, sizeof value);
}

void CDriverControl::SetTable(const CosTableRecord* records, int count)
{
    Send(COS_CMD_SET_TABLE, const_cast<CosTableRecord*>(records),
         static_cast<uint32_t>(sizeof(CosTableRecord) * static_cast<size_t>(count)));
}

void CDriverControl::Send(int32_t command, void* buffer, uint32_t length)
{
    // What the driver answers changes nothing here.
    if (m_command)
        m_command(-1, command, buffer, &length, 2, 0);
}
