// CDriverControl: the adapter driver's control library ("kr220ctl.dll") for
// as long as the object lives. Without the library or its entry every
// command is skipped and counts as taken; LoadError tells why it is missing.
#pragma once
#include <cstdint>
#include <windows.h>

constexpr int32_t COS_CMD_SET_ENABLED = -75210;
constexpr int32_t COS_CMD_SET_TABLE = -75209;
constexpr uint32_t COS_TABLE_END = 0xFFFFFFFFu;
constexpr int COS_TABLE_RECORDS = 256;   // 255 entries and the terminator

// One entry of the table the driver is given.
struct CosTableRecord {
    uint32_t protocol;   // one COS_PROTO_ bit, or COS_TABLE_END
    uint32_t rangeStart;
    uint32_t rangeEnd;
    uint32_t priority;
};
static_assert(sizeof(CosTableRecord) == 16, "the driver reads 16-byte records");

// The library's entry, with the C calling convention.
using LumControlIfCmdProc = int(__cdecl*)(int32_t adapter, int32_t command, void* buffer, uint32_t* length,
                                          int32_t mode, int32_t reserved);

extern const char DRIVER_CONTROL_LIBRARY[];

class CDriverControl {
public:
    CDriverControl();
    CDriverControl(const CDriverControl&) = delete;
    CDriverControl& operator=(const CDriverControl&) = delete;
    ~CDriverControl();

    bool IsLoaded() const { return m_command != nullptr; }
    // The system's reason the library or its entry could not be had; 0 when loaded.
    DWORD LoadError() const { return m_loadError; }
    // COS_CMD_SET_ENABLED with 1 (on) or 0 (off). Each command returns what
    // the driver answered: 0 when it took the command.
    int SetEnabled(bool on);
    // COS_CMD_SET_TABLE with count records, the terminator included.
    int SetTable(const CosTableRecord* records, int count);

private:
    int Send(int32_t command, void* buffer, uint32_t length);

    HMODULE m_library = nullptr;
    LumControlIfCmdProc m_command = nullptr;
    DWORD m_loadError = 0;
};
