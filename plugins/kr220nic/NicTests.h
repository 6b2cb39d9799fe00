// The diagnostic tests the host runs on the selected adapter. Which tests an
// adapter has is decided when the host first asks after a selection.
#pragma once
#include "AdapterList.h"
#include <vector>

enum class NicTest { Link, Address, Gateway, DnsServer, Counters, Echo };

// The tests of the adapter, in the order they run: link, address, then,
// where the registry switches the tests past the adapter on and the adapter
// has a default gateway, the gateway and (with DNS servers) the DNS server,
// then the frame counters and the loopback echo. Without an adapter, the
// tests every adapter has.
std::vector<NicTest> PlanTests(const AdapterEntry* adapter);
// The id of the test's name.
UINT TestNameId(NicTest test);
// Runs the test on the adapter: 0 when it passed, else the id of the failure
// text. Finishes within a few seconds.
UINT RunNicTest(NicTest test, const NET_LUID& adapter);
