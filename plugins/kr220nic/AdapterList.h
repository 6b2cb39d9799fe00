// The adapters the plug-in reports. The host numbers them by their place in
// this list, so the list is read once and kept; what changes (link, counters,
// addresses) is asked of the system again each time.
#pragma once
#include "IpHelper.h"
#include <string>
#include <vector>

struct AdapterEntry {
    std::string name;          // shown in the host's adapter list
    std::string description;
    std::string instanceId;    // the system's own name for the adapter
    NET_LUID luid = {};
    IFTYPE type = 0;
    ULONG64 linkSpeed = 0;     // bit/s; 0 or all ones when unknown
    ULONG mtu = 0;
    BYTE mac[MAX_ADAPTER_ADDRESS_LENGTH] = {};
    ULONG macLength = 0;
};

std::vector<AdapterEntry> ReadAdapterList();
