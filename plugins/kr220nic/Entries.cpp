// The entry points the host calls. Each works on copies taken from the
// plug-in's state, so nothing waits on the system while holding the lock.
#include "PluginExports.h"
#include "AdapterRecords.h"
#include "NicState.h"
#include "NicTests.h"
#include "Summary.h"
#include "Text.h"
#include "resource.h"

namespace {

const int PLUGIN_VERSION = 100;   // 1.00

// CardName's answers besides 0 (no such adapter).
const int MORE_ADAPTERS = 1;
const int LAST_ADAPTER = 2;

bool ReadSelectedRow(MIB_IF_ROW2& row)
{
    AdapterEntry adapter;
    return CNicState::Get().GetSelected(adapter) && ReadInterfaceRow(adapter.luid, row);
}

int LowWord32(ULONG64 value)
{
    // The host's counters are 32 bits and may wrap.
    return static_cast<int>(static_cast<UINT>(value));
}

} // namespace

extern "C" {

int __cdecl Version(int* version)
{
    if (version)
        *version = PLUGIN_VERSION;
    // The adapter list is fixed from here on, before the host numbers it.
    CNicState::Get().GetAdapterCount();
    return 0;
}

int __cdecl CardName(int card, char* name)
{
    AdapterEntry adapter;
    if (!CNicState::Get().GetAdapter(card, adapter))
        return 0;
    if (name)
        CopyToNicBuffer(name, adapter.name);
    return card + 1 < CNicState::Get().GetAdapterCount() ? MORE_ADAPTERS : LAST_ADAPTER;
}

LPCSTR __cdecl Picture()
{
    return MAKEINTRESOURCEA(IDB_CARD);
}

int __cdecl UnSelectCard()
{
    CNicState::Get().ClearSelection();
    return 0;
}

int __cdecl SelectCard(int card)
{
    AdapterEntry adapter;
    MIB_IF_ROW2 row;
    if (!CNicState::Get().GetAdapter(card, adapter) || !ReadInterfaceRow(adapter.luid, row))
        return IDS_ADAPTER_GONE;
    CNicState::Get().SetSelected(card);
    return 0;
}

CPropertyPage* __cdecl GetNicTab()
{
    return CNicState::Get().GetSelectedPage();
}

int __cdecl CardSummaryName(int item)
{
    AdapterEntry adapter;
    return CNicState::Get().GetSelected(adapter) && item >= 0 && item < SUMMARY_ITEM_COUNT;
}

int __cdecl CardSummaryValue(int item, char* value)
{
    AdapterEntry adapter;
    if (!value || item < 0 || item >= SUMMARY_ITEM_COUNT || !CNicState::Get().GetSelected(adapter))
        return 0;
    CopyToNicBuffer(value, SummaryValue(adapter, item));
    return 1;
}

int __cdecl TestName(int test)
{
    return static_cast<int>(GetTestNameId(test));
}

int __cdecl RunTest(int test)
{
    if (test < 0 || test >= GetTestCount())
        return IDS_NO_SUCH_TEST;
    AdapterEntry adapter;
    if (!CNicState::Get().GetSelected(adapter))
        return IDS_NO_ADAPTER;
    return static_cast<int>(RunNicTest(test, adapter.luid));
}

int __cdecl RestartNIC()
{
    // The system owns the adapter; a diagnostic run leaves nothing to undo.
    return 0;
}

int __cdecl NumberFramesSent()
{
    MIB_IF_ROW2 row;
    return ReadSelectedRow(row) ? LowWord32(row.OutUcastPkts + row.OutNUcastPkts) : 0;
}

int __cdecl NumberFramesReceived()
{
    MIB_IF_ROW2 row;
    return ReadSelectedRow(row) ? LowWord32(row.InUcastPkts + row.InNUcastPkts) : 0;
}

int __cdecl LinkState()
{
    MIB_IF_ROW2 row;
    return ReadSelectedRow(row) && row.OperStatus == IfOperStatusUp;
}

} // extern "C"
