#include "PrimaryAdapter.h"
#include "CardFacts.h"
#include "DiagErr.h"
#include "GeneralFacts.h"
#include "NicCard.h"
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// A default route: the interface it goes out of and its metric.
struct DefaultRoute {
    NET_LUID luid;       // zero when only the index is known
    NET_IFINDEX index;
    bool ipv6;
    unsigned long long metric;   // the route's own; the interface's is added later
};

// How the system names an interface, as the plug-ins' General facts may show it.
struct InterfaceNames {
    NET_LUID luid;
    NET_IFINDEX ipv4Index;
    NET_IFINDEX ipv6Index;
    std::string instanceId;   // the adapter name: its instance GUID
    std::string mac;          // hex digits, upper case; empty when it has none
    std::string friendlyName;
    ULONG ipv4Metric;
    ULONG ipv6Metric;
};

// Every default route, IPv4 and IPv6; from the older IPv4 table where the
// newer call fails. (The interface's metric comes from the adapter list:
// this Wine has no InitializeIpInterfaceEntry, and calling it ends the
// process.)
std::vector<DefaultRoute> ReadDefaultRoutes()
{
    std::vector<DefaultRoute> routes;
    PMIB_IPFORWARD_TABLE2 table = nullptr;
    if (GetIpForwardTable2(AF_UNSPEC, &table) == NO_ERROR) {
        for (ULONG i = 0; i < table->NumEntries; ++i) {
            const MIB_IPFORWARD_ROW2& row = table->Table[i];
            if (row.DestinationPrefix.PrefixLength != 0)
                continue;
            routes.push_back({ row.InterfaceLuid, row.InterfaceIndex,
                               row.DestinationPrefix.Prefix.si_family == AF_INET6, row.Metric });
        }
        FreeMibTable(table);
        return routes;
    }
    ULONG size = 0;
    if (GetIpForwardTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER)
        return routes;
    std::vector<BYTE> buffer(size);
    auto* old = reinterpret_cast<PMIB_IPFORWARDTABLE>(buffer.data());
    if (GetIpForwardTable(old, &size, TRUE) != NO_ERROR)
        return routes;
    for (DWORD i = 0; i < old->dwNumEntries; ++i) {
        const MIB_IPFORWARDROW& row = old->table[i];
        if (row.dwForwardDest == 0 && row.dwForwardMask == 0)
            routes.push_back({ NET_LUID {}, row.dwForwardIfIndex, false, row.dwForwardMetric1 });
    }
    return routes;
}

std::string HexDigits(const std::string& text)
{
    std::string digits;
    for (char c : text) {
        if (isxdigit(static_cast<unsigned char>(c)))
            digits += static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    return digits;
}

std::vector<InterfaceNames> ReadInterfaces()
{
    std::vector<InterfaceNames> interfaces;
    const ULONG flags = GAA_FLAG_SKIP_UNICAST | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                        GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    std::vector<BYTE> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int tries = 0; tries < 3 && result == ERROR_BUFFER_OVERFLOW; ++tries) {
        buffer.resize(size);
        result = GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                      reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size);
    }
    if (result != NO_ERROR)
        return interfaces;
    for (auto* adapter = reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()); adapter; adapter = adapter->Next) {
        InterfaceNames names;
        names.luid = adapter->Luid;
        names.ipv4Index = adapter->IfIndex;
        names.ipv6Index = adapter->Ipv6IfIndex;
        names.instanceId = adapter->AdapterName ? adapter->AdapterName : "";
        names.ipv4Metric = adapter->Ipv4Metric;
        names.ipv6Metric = adapter->Ipv6Metric;
        for (ULONG i = 0; i < adapter->PhysicalAddressLength; ++i) {
            char byte[3];
            snprintf(byte, sizeof byte, "%02X", adapter->PhysicalAddress[i]);
            names.mac += byte;
        }
        if (adapter->FriendlyName) {
            int length = WideCharToMultiByte(CP_UTF8, 0, adapter->FriendlyName, -1, nullptr, 0, nullptr, nullptr);
            std::string name(static_cast<size_t>(std::max(length, 1)), '\0');
            WideCharToMultiByte(CP_UTF8, 0, adapter->FriendlyName, -1, name.data(), length, nullptr, nullptr);
            names.friendlyName = name.c_str();
        }
        interfaces.push_back(names);
    }
    return interfaces;
}

const InterfaceNames* InterfaceOf(const DefaultRoute& route, const std::vector<InterfaceNames>& interfaces)
{
    for (const InterfaceNames& names : interfaces) {
        if (route.luid.Value != 0 ? names.luid.Value == route.luid.Value
                                  : names.ipv4Index == route.index || names.ipv6Index == route.index)
            return &names;
    }
    return nullptr;
}

// What an adapter of a plug-in tells of its system names.
struct AdapterNames {
    std::string instanceId;
    std::string mac;   // hex digits, upper case
};

AdapterNames ReadAdapterNames(const ListedAdapter& adapter)
{
    AdapterNames names;
    try {
        adapter.card->Select();
        WalkCardSummary(*adapter.card, [&names](int index, const char* value) {
            if (index == INSTANCE_ID_INDEX)
                names.instanceId = value;
            else if (index == MAC_ADDRESS_INDEX)
                names.mac = HexDigits(value);
        });
    } catch (CDiagErr* e) {
        // An adapter its plug-in cannot select is none of the candidates.
        e->Delete();
    }
    return names;
}

// The instance id is the surer name; a MAC address is taken only when it is
// a whole one (six bytes or more), since a short or empty one says nothing.
bool IsSameAdapter(const AdapterNames& adapter, const InterfaceNames& names)
{
    if (!adapter.instanceId.empty() && _stricmp(adapter.instanceId.c_str(), names.instanceId.c_str()) == 0)
        return true;
    return names.mac.size() >= 12 && adapter.mac == names.mac &&
           names.mac.find_first_not_of('0') != std::string::npos;
}

} // namespace

bool FindPrimaryAdapter(const std::vector<ListedAdapter>& adapters, const ListedAdapter*& primary,
                        std::string& reason)
{
    primary = nullptr;
    std::vector<DefaultRoute> routes = ReadDefaultRoutes();
    if (routes.empty()) {
        reason = "this PC has no default route, so no adapter is the primary one: it reaches no network beyond "
                 "its own links (see the list command for every adapter)";
        return false;
    }
    std::vector<InterfaceNames> interfaces = ReadInterfaces();
    // The system weighs a route by its own metric and its interface's.
    for (DefaultRoute& route : routes) {
        if (const InterfaceNames* carrier = InterfaceOf(route, interfaces))
            route.metric += route.ipv6 ? carrier->ipv6Metric : carrier->ipv4Metric;
    }
    std::stable_sort(routes.begin(), routes.end(),
                     [](const DefaultRoute& a, const DefaultRoute& b) { return a.metric < b.metric; });
    std::vector<AdapterNames> names;
    for (const ListedAdapter& adapter : adapters)
        names.push_back(ReadAdapterNames(adapter));

    std::string carriers;
    for (const DefaultRoute& route : routes) {
        const InterfaceNames* carrier = InterfaceOf(route, interfaces);
        if (!carrier)
            continue;
        for (size_t i = 0; i < adapters.size(); ++i) {
            if (IsSameAdapter(names[i], *carrier)) {
                primary = &adapters[i];
                return true;
            }
        }
        if (carriers.find("\"" + carrier->friendlyName + "\"") == std::string::npos)
            carriers += (carriers.empty() ? "\"" : ", \"") + carrier->friendlyName + "\"";
    }
    reason = "the default route goes through " + (carriers.empty() ? std::string("an interface the system does not list") : carriers) +
             ", which none of the plug-ins' adapters is";
    return false;
}
