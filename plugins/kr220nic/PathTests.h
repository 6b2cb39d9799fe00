// The tests past the adapter: whether its default gateway answers an echo,
// and whether its DNS server answers a query. They send packets to other
// hosts, so they run only where the registry switches them on.
#pragma once
#include "IpHelper.h"
#include <vector>

// The hosts an adapter's traffic goes to first, and its own addresses.
struct PathTargets {
    std::vector<SOCKADDR_INET> ownAddresses;
    std::vector<SOCKADDR_INET> gateways;
    std::vector<SOCKADDR_INET> dnsServers;
};

// False when the adapter is gone.
bool ReadPathTargets(const NET_LUID& adapter, PathTargets& targets);

// "NetworkTests" = 1 under the program's key: the user lets the plug-in send
// packets past the adapter.
bool NetworkTestsSwitchedOn();

// 0 when one gateway answers, else the id of the text that says why not.
// Ends within about 3 seconds.
UINT TestGateway(const NET_LUID& adapter);
// 0 when one DNS server answers, else the id of the text that says why not.
// Ends within about 3 seconds.
UINT TestDnsServer(const NET_LUID& adapter);

// The same on targets as given, such as an IPv6 router, which this Wine's IP
// Helper never lists.
UINT TestGatewayOf(const PathTargets& targets);
UINT TestDnsServerOf(const PathTargets& targets);
