#include "NicTests.h"
#include "AdapterRecords.h"
#include "LoopbackEcho.h"
#include "Kr220NicResource.h"

namespace {

const DWORD COUNTER_INTERVAL_MS = 200;

const ULONG ADDRESS_FLAGS = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;

UINT TestLink(const NET_LUID& adapter)
{
    MIB_IF_ROW2 row;
    if (!ReadInterfaceRow(adapter, row))
        return IDS_ADAPTER_GONE;
    return row.OperStatus == IfOperStatusUp ? 0 : IDS_LINK_DOWN;
}

UINT TestAddress(const NET_LUID& adapter)
{
    CAdapterRecords records(ADDRESS_FLAGS);
    const IP_ADAPTER_ADDRESSES* found = records.Find(adapter);
    if (!found)
        return IDS_ADAPTER_GONE;
    return found->FirstUnicastAddress ? 0 : IDS_NO_ADDRESS;
}

const ULONG64 MIB_IF_ROW2::* const COUNTERS[] = {
    &MIB_IF_ROW2::InOctets,  &MIB_IF_ROW2::InUcastPkts,  &MIB_IF_ROW2::InNUcastPkts,
    &MIB_IF_ROW2::OutOctets, &MIB_IF_ROW2::OutUcastPkts, &MIB_IF_ROW2::OutNUcastPkts,
};

UINT TestCounters(const NET_LUID& adapter)
{
    MIB_IF_ROW2 before;
    MIB_IF_ROW2 after;
    if (!ReadInterfaceRow(adapter, before))
        return IDS_COUNTERS_UNREADABLE;
    Sleep(COUNTER_INTERVAL_MS);
    if (!ReadInterfaceRow(adapter, after))
        return IDS_COUNTERS_UNREADABLE;
    for (const ULONG64 MIB_IF_ROW2::* counter : COUNTERS) {
        if (after.*counter < before.*counter)
            return IDS_COUNTERS_BACKWARDS;
    }
    return 0;
}

UINT TestEcho(const NET_LUID&)
{
    return RunLoopbackEcho();
}

struct NicTest {
    UINT nameId;
    UINT (*run)(const NET_LUID& adapter);
};

const NicTest TESTS[] = {
    { IDS_TEST_LINK, &TestLink },
    { IDS_TEST_ADDRESS, &TestAddress },
    { IDS_TEST_COUNTERS, &TestCounters },
    { IDS_TEST_ECHO, &TestEcho },
};

bool IsTest(int test)
{
    return test >= 0 && test < GetTestCount();
}

} // namespace

int GetTestCount()
{
    return static_cast<int>(sizeof TESTS / sizeof TESTS[0]);
}

UINT GetTestNameId(int test)
{
    return IsTest(test) ? TESTS[test].nameId : 0;
}

UINT RunNicTest(int test, const NET_LUID& adapter)
{
    if (!IsTest(test))
        return IDS_NO_SUCH_TEST;
    return TESTS[test].run(adapter);
}
