// The entry points the host calls. Each works on copies taken from the
// plug-in's state, so nothing waits on the system while holding the lock.
// The host is another module: nothing thrown may reach it, so each entry runs
// guarded and answers as the contract allows when it fails (no adapter, no
// text, or "not enough memory" where a string id is the answer).
#include "PluginExports.h"
#include "Guard.h"
#include "AdapterRecords.h"
#include "NicState.h"
#include "NicTests.h"
#include "StatusSource.h"
#include "Summary.h"
#include "Text.h"
#include "Kr220NicResource.h"
#include <cstring>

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
    return AfxContained(0, [] {
        CNicState::Get().GetAdapterCount();
        return 0;
    });
}

int __cdecl CardName(int card, char* name)
{
    return AfxContained(0, [&] {
        AdapterEntry adapter;
        if (!CNicState::Get().GetAdapter(card, adapter))
            return 0;
        if (name)
            CopyToNicBuffer(name, adapter.name);
        return card + 1 < CNicState::Get().GetAdapterCount() ? MORE_ADAPTERS : LAST_ADAPTER;
    });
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
    return AfxContained<int>(IDS_NO_MEMORY, [&] {
        AdapterEntry adapter;
        MIB_IF_ROW2 row;
        if (!CNicState::Get().GetAdapter(card, adapter) || !ReadInterfaceRow(adapter.luid, row))
            return IDS_ADAPTER_GONE;
        CNicState::Get().SetSelected(card);
        return 0;
    });
}

CPropertyPage* __cdecl GetNicTab()
{
    return AfxContained<CPropertyPage*>(nullptr, [] { return CNicState::Get().GetSelectedPage(); });
}

int __cdecl CardSummaryName(int item)
{
    return AfxContained(0, [&] {
        AdapterEntry adapter;
        return CNicState::Get().GetSelected(adapter) && item >= 0 && item < SUMMARY_ITEM_COUNT ? 1 : 0;
    });
}

int __cdecl CardSummaryValue(int item, char* value)
{
    return AfxContained(0, [&] {
        AdapterEntry adapter;
        if (!value || item < 0 || item >= SUMMARY_ITEM_COUNT || !CNicState::Get().GetSelected(adapter))
            return 0;
        std::string text = SummaryValue(adapter, item);
        if (text.empty())
            return 0;
        CopyToNicBuffer(value, text);
        return 1;
    });
}

int __cdecl TestName(int test)
{
    return AfxContained(0, [&] {
        std::vector<NicTest> tests = CNicState::Get().GetSelectedTests();
        return test >= 0 && test < static_cast<int>(tests.size())
                   ? static_cast<int>(TestNameId(tests[static_cast<size_t>(test)]))
                   : 0;
    });
}

int __cdecl RunTest(int test)
{
    return AfxContained<int>(IDS_NO_MEMORY, [&] {
        std::vector<NicTest> tests = CNicState::Get().GetSelectedTests();
        if (test < 0 || test >= static_cast<int>(tests.size()))
            return static_cast<int>(IDS_NO_SUCH_TEST);
        AdapterEntry adapter;
        int index;
        if (!CNicState::Get().GetSelected(adapter, index))
            return static_cast<int>(IDS_NO_ADAPTER);
        UINT result = RunNicTest(tests[static_cast<size_t>(test)], adapter.luid);
        SYSTEMTIME now;
        GetLocalTime(&now);
        CStatusRecords::Get().RecordTest(index, tests, test, result, now);
        return static_cast<int>(result);
    });
}

int __cdecl RestartNIC()
{
    // The system owns the adapter; a diagnostic run leaves nothing to undo.
    return 0;
}

int __cdecl NumberFramesSent()
{
    return AfxContained(0, [] {
        MIB_IF_ROW2 row;
        return ReadSelectedRow(row) ? LowWord32(row.OutUcastPkts + row.OutNUcastPkts) : 0;
    });
}

int __cdecl NumberFramesReceived()
{
    return AfxContained(0, [] {
        MIB_IF_ROW2 row;
        return ReadSelectedRow(row) ? LowWord32(row.InUcastPkts + row.InNUcastPkts) : 0;
    });
}

int __cdecl LinkState()
{
    return AfxContained(0, [] {
        MIB_IF_ROW2 row;
        return ReadSelectedRow(row) && row.OperStatus == IfOperStatusUp ? 1 : 0;
    });
}

// Beyond the contract, looked up by name: the Status sections of adapter
// number card as text (json 0) or JSON (json 1), UTF-8 and NUL-terminated.
// Gives the size needed, the NUL included, and writes only into a buffer of
// at least that size; 0 for an adapter that is not listed.
int __cdecl NicStatusReport(int card, int json, char* buffer, int capacity)
{
    return AfxContained(0, [&] {
        StatusFacts facts;
        if (!ReadStatusFacts(card, facts))
            return 0;
        std::string report = json ? StatusReportJson(facts) : StatusReportText(facts);
        const int needed = static_cast<int>(report.size() + 1);
        if (buffer && capacity >= needed)
            memcpy(buffer, report.c_str(), report.size() + 1);
        return needed;
    });
}

} // extern "C"
