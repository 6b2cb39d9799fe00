/*
 * Builds an adapter's status from two IP Helper answers: the interface row gives link, speeds, MTU
 * and counters, and the adapter records give the addresses. Both public functions go through
 * ReadRow, whose result they return, and both end in AfterStatusRead even when the adapter is
 * gone. The full read starts from an empty status, while the traffic read overwrites the caller's
 * and leaves the addresses in it alone.
 */
#include "AdapterStatus.h"
#include "AdapterRecords.h"
#include "StatusSeam.h"
#include "StatusText.h"

namespace {

// Gateways are reported only on request, so without the include flag that list would stay empty.
// Unicast and DNS server addresses come unless skipped.
const ULONG STATUS_FLAGS = GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST;

// A template because gateways and DNS servers come as different record types that share only the
// Next and Address members used here.
template <class Address>
std::vector<std::string> FormatAll(const Address* first)
{
    std::vector<std::string> lines;
    for (const Address* address = first; address; address = address->Next) {
        std::string text = FormatAddress(address->Address);
        // FormatAddress gives no text for kinds other than IPv4 and IPv6; such entries are dropped
        // rather than listed as blank lines.
        if (!text.empty())
            lines.push_back(text);
    }
    return lines;
}

std::vector<std::string> FormatUnicast(const IP_ADAPTER_UNICAST_ADDRESS* first)
{
    std::vector<std::string> lines;
    for (const IP_ADAPTER_UNICAST_ADDRESS* address = first; address; address = address->Next) {
        std::string text = FormatAddress(address->Address);
        if (!text.empty())
            lines.push_back(text + "/" + std::to_string(address->OnLinkPrefixLength));
    }
    return lines;
}

// Zero and all ones are how the system says it does not know.
ULONG64 KnownSpeed(ULONG64 bitsPerSecond)
{
    return bitsPerSecond == ~0ULL ? 0 : bitsPerSecond;
}

bool ReadRow(const AdapterEntry& adapter, AdapterStatus& status)
{
    // Type and MAC come from the kept list entry, so they are filled in even when the row cannot
    // be read.
    status.type = adapter.type;
    status.mac = MacText(adapter.mac, adapter.macLength);
    MIB_IF_ROW2 row;
    if (!ReadInterfaceRow(adapter.luid, row)) {
        // Only the link is changed here: after a traffic read, speeds and counters keep whatever
        // the caller's status held before.
        status.link = LinkCondition::NotPresent;
        return false;
    }
    status.link = LinkConditionOf(row.AdminStatus, row.OperStatus, row.MediaConnectState);
    status.receiveSpeed = KnownSpeed(row.ReceiveLinkSpeed);
    status.transmitSpeed = KnownSpeed(row.TransmitLinkSpeed);
    // All ones, 4294967295, stands for no known MTU and becomes 0, as with the speeds.
    status.mtu = row.Mtu == ~0UL ? 0 : row.Mtu;
    TrafficCounters& counters = status.counters;
    counters.bytesSent = row.OutOctets;
    counters.bytesReceived = row.InOctets;
    // Unicast and non-unicast frames are counted separately by the system; the sum matches what
    // NumberFramesSent reports.
    counters.framesSent = row.OutUcastPkts + row.OutNUcastPkts;
    counters.framesReceived = row.InUcastPkts + row.InNUcastPkts;
    counters.errorsSent = row.OutErrors;
    counters.errorsReceived = row.InErrors;
    counters.discardsSent = row.OutDiscards;
    counters.discardsReceived = row.InDiscards;
    return true;
}

} // namespace

bool ReadAdapterTraffic(const AdapterEntry& adapter, AdapterStatus& status)
{
    bool present = ReadRow(adapter, status);
    AfterStatusRead(adapter, status);
    return present;
}

bool ReadAdapterStatus(const AdapterEntry& adapter, AdapterStatus& status)
{
    status = AdapterStatus();
    bool present = ReadRow(adapter, status);
    CAdapterRecords records(STATUS_FLAGS);
    // The found record lies in the buffer of records, so its addresses are turned into strings
    // while records is alive. If the adapter has a row but no record, the addresses stay empty and
    // the result is still true.
    if (const IP_ADAPTER_ADDRESSES* found = present ? records.Find(adapter.luid) : nullptr) {
        AdapterAddresses& addresses = status.addresses;
        addresses.ipAddresses = FormatUnicast(found->FirstUnicastAddress);
        addresses.gateways = FormatAll(found->FirstGatewayAddress);
        addresses.dnsServers = FormatAll(found->FirstDnsServerAddress);
        addresses.dhcpEnabled = (found->Flags & IP_ADAPTER_DHCP_ENABLED) != 0;
        if (addresses.dhcpEnabled)
            addresses.dhcpServer = FormatAddress(found->Dhcpv4Server);
    }
    AfterStatusRead(adapter, status);
    return present;
}
