// What the Status page and the status report show of one adapter, as IP
// Helper tells it: the connection, the traffic counters and the addresses.
#pragma once
#include "AdapterList.h"
#include <string>
#include <vector>

enum class LinkCondition { Connected, NotConnected, Disabled, NotPresent };

struct TrafficCounters {
    ULONG64 bytesSent = 0;
    ULONG64 bytesReceived = 0;
    ULONG64 framesSent = 0;
    ULONG64 framesReceived = 0;
    ULONG64 errorsSent = 0;
    ULONG64 errorsReceived = 0;
    ULONG64 discardsSent = 0;
    ULONG64 discardsReceived = 0;
};

struct AdapterAddresses {
    std::vector<std::string> ipAddresses;   // with their prefix: "192.0.2.2/24"
    std::vector<std::string> gateways;
    std::vector<std::string> dnsServers;
    bool dhcpEnabled = false;
    std::string dhcpServer;   // empty when the system does not name it
};

struct AdapterStatus {
    LinkCondition link = LinkCondition::NotPresent;
    ULONG64 receiveSpeed = 0;    // bit/s; 0 when not known
    ULONG64 transmitSpeed = 0;
    IFTYPE type = 0;
    ULONG mtu = 0;               // 0 when not known
    std::string mac;             // "" when the adapter has none
    TrafficCounters counters;
    AdapterAddresses addresses;
};

// The connection and the counters only: what changes from one second to the
// next. False (and the link NotPresent) when the adapter is gone.
bool ReadAdapterTraffic(const AdapterEntry& adapter, AdapterStatus& status);
// Everything, the addresses too. False when the adapter is gone.
bool ReadAdapterStatus(const AdapterEntry& adapter, AdapterStatus& status);
