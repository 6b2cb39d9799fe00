// CAdapterRecords: one answer of GetAdaptersAddresses, kept in a buffer of
// its own. Adapters are found again by LUID, which stays the same while the
// adapter exists, unlike its place in the list.
#pragma once
#include "IpHelper.h"
#include <string>
#include <vector>

class CAdapterRecords {
public:
    // An empty list when the system cannot be asked.
    explicit CAdapterRecords(ULONG flags);

    const IP_ADAPTER_ADDRESSES* First() const;
    const IP_ADAPTER_ADDRESSES* Find(const NET_LUID& luid) const;

private:
    std::vector<ULONGLONG> m_buffer;   // ULONGLONG keeps the records aligned
};

// An IPv4 or IPv6 address in its usual numeric form; empty for other kinds.
std::string FormatAddress(const SOCKET_ADDRESS& address);

// Reads the adapter's current row of counters and states; false when the
// adapter is gone.
bool ReadInterfaceRow(const NET_LUID& luid, MIB_IF_ROW2& row);
