#include "AdapterList.h"
#include "AdapterRecords.h"
#include "Text.h"
#include <algorithm>

namespace {

// Loopback and adapters that are down are listed by default. The flag that
// adds every interface is left out: on Windows it brings in filter and
// miniport pseudo-interfaces that are nobody's network card.
const ULONG LIST_FLAGS = GAA_FLAG_SKIP_UNICAST | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                         GAA_FLAG_SKIP_DNS_SERVER;

AdapterEntry MakeEntry(const IP_ADAPTER_ADDRESSES& adapter)
{
    AdapterEntry entry;
    entry.name = WideToAnsi(adapter.FriendlyName);
    entry.description = WideToAnsi(adapter.Description);
    if (entry.name.empty())
        entry.name = entry.description;
    if (adapter.AdapterName)
        entry.instanceId = adapter.AdapterName;
    entry.luid = adapter.Luid;
    entry.type = adapter.IfType;
    entry.linkSpeed = adapter.TransmitLinkSpeed;
    entry.mtu = adapter.Mtu;
    entry.macLength = std::min<ULONG>(adapter.PhysicalAddressLength, MAX_ADAPTER_ADDRESS_LENGTH);
    std::copy_n(adapter.PhysicalAddress, entry.macLength, entry.mac);
    return entry;
}

} // namespace

std::vector<AdapterEntry> ReadAdapterList()
{
    std::vector<AdapterEntry> list;
    CAdapterRecords records(LIST_FLAGS);
    for (const IP_ADAPTER_ADDRESSES* adapter = records.First(); adapter; adapter = adapter->Next)
        list.push_back(MakeEntry(*adapter));
    return list;
}
