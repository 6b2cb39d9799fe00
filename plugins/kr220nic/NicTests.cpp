/*
 * Decides which tests an adapter gets, names them and runs them one at a time. PlanTests fixes the
 * order; the values it returns are what TestNameId and RunNicTest switch on. No test keeps state
 * between runs: those of the adapter look it up again by its LUID, so one that has vanished since
 * planning yields a failure text.
 */
#include "NicTests.h"
#include "AdapterRecords.h"
#include "LoopbackEcho.h"
#include "PathTests.h"
#include "StatusText.h"
#include <ipifcons.h>
#include "Kr220NicResource.h"

namespace {

const DWORD COUNTER_INTERVAL_MS = 200;

const ULONG ADDRESS_FLAGS = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;

UINT TestLink(const NET_LUID& adapter)
{
    MIB_IF_ROW2 row;
    if (!ReadInterfaceRow(adapter, row))
        return IDS_ADAPTER_GONE;
    // Operational states other than up, such as dormant or testing, count as a link that is down.
    return row.OperStatus == IfOperStatusUp ? 0 : IDS_LINK_DOWN;
}

UINT TestAddress(const NET_LUID& adapter)
{
    CAdapterRecords records(ADDRESS_FLAGS);
    const IP_ADAPTER_ADDRESSES* found = records.Find(adapter);
    if (!found)
        return IDS_ADAPTER_GONE;
    if (!found->FirstUnicastAddress)
        return IDS_NO_ADDRESS;
    // Addresses the system gave itself reach nothing past the link.
    std::vector<std::string> addresses;
    for (const IP_ADAPTER_UNICAST_ADDRESS* address = found->FirstUnicastAddress; address; address = address->Next)
        addresses.push_back(FormatAddress(address->Address));
    return OnlyAutomaticPrivate(addresses) ? IDS_ADDRESS_AUTOMATIC : 0;
}

// Pointers to members let one loop compare all six counters between two rows.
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
        // Only a falling counter fails. An idle adapter passes with 500 before and 500 after; 500
        // followed by 20 does not.
        if (after.*counter < before.*counter)
            return IDS_COUNTERS_BACKWARDS;
    }
    return 0;
}

} // namespace

std::vector<NicTest> PlanTests(const AdapterEntry* adapter)
{
    std::vector<NicTest> plan = { NicTest::Link, NicTest::Address };
    PathTargets targets;
    // The checks run left to right, so the targets are read only for a real adapter with the
    // switch on. DNS servers count only beside a gateway: a gateway without DNS servers gives
    // link, address, gateway, counters, echo.
    if (adapter && adapter->type != IF_TYPE_SOFTWARE_LOOPBACK && NetworkTestsSwitchedOn() &&
        ReadPathTargets(adapter->luid, targets) && !targets.gateways.empty()) {
        plan.push_back(NicTest::Gateway);
        if (!targets.dnsServers.empty())
            plan.push_back(NicTest::DnsServer);
    }
    plan.push_back(NicTest::Counters);
    plan.push_back(NicTest::Echo);
    return plan;
}

UINT TestNameId(NicTest test)
{
    switch (test) {
    case NicTest::Link:
        return IDS_TEST_LINK;
    case NicTest::Address:
        return IDS_TEST_ADDRESS;
    case NicTest::Gateway:
        return IDS_TEST_GATEWAY;
    case NicTest::DnsServer:
        return IDS_TEST_DNS;
    case NicTest::Counters:
        return IDS_TEST_COUNTERS;
    case NicTest::Echo:
        return IDS_TEST_ECHO;
    }
    return 0;
}

UINT RunNicTest(NicTest test, const NET_LUID& adapter)
{
    switch (test) {
    case NicTest::Link:
        return TestLink(adapter);
    case NicTest::Address:
        return TestAddress(adapter);
    case NicTest::Gateway:
        return TestGateway(adapter);
    case NicTest::DnsServer:
        return TestDnsServer(adapter);
    case NicTest::Counters:
        return TestCounters(adapter);
    case NicTest::Echo:
        return RunLoopbackEcho();
    }
    // A value outside the enumeration must not return 0 here, since 0 means the test passed.
    return IDS_NO_SUCH_TEST;
}
