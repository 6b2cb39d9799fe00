/*
 * Builds the export tables: a NIC_ENTRY line of NicEntryNames.h becomes one row of member offset
 * and export name, and the null name in the last row ends the loop in CNicDll::Load.
 */
#include "NicPlugin.h"

#define NIC_ROW(member, name) { static_cast<unsigned>(offsetof(NicEntryPoints, member)), name }

const NicEntryRow NicEntryTable[46] = {
#define NIC_ENTRY(member, name, use) NIC_ROW(member, name),
#include "NicEntryNames.h"
#undef NIC_ENTRY
    { 0, nullptr },
};

const LPCSTR NicRequiredEntries[NIC_REQUIRED_ENTRY_COUNT] = {
    "Version", "CardName", "Picture", "UnSelectCard", "SelectCard", "GetNicTab", "CardSummaryName",
    "CardSummaryValue", "TestName", "RunTest", "RestartNIC", "NumberFramesSent", "NumberFramesReceived",
    "LinkState",
};
