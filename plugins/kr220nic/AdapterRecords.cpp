/*
 * Wraps the linked list that GetAdaptersAddresses writes into one caller-supplied block. The
 * constructor fills the block, First and Find walk it, and the pointers they return point into it,
 * so they are valid only while the CAdapterRecords object lives. FormatAddress and
 * ReadInterfaceRow stand apart from that snapshot: the latter asks the system anew on each call.
 */
#include "AdapterRecords.h"

namespace {
// The size the system's documentation suggests to start with; one call
// is then usually enough.
const ULONG FIRST_TRY_SIZE = 15000;
const int TRIES = 3;
}

CAdapterRecords::CAdapterRecords(ULONG flags)
{
    ULONG size = FIRST_TRY_SIZE;
    for (int i = 0; i < TRIES; ++i) {
        // Rounds the byte count up to whole ULONGLONGs: 15000 bytes take 1875 elements, 15001
        // would take 1876. After an overflow, size holds what the call asked for, so the next
        // round allocates that much.
        m_buffer.assign((size + sizeof(ULONGLONG) - 1) / sizeof(ULONGLONG), 0);
        auto* records = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(m_buffer.data());
        ULONG result = GetAdaptersAddresses(AF_UNSPEC, flags, nullptr, records, &size);
        if (result == ERROR_SUCCESS)
            return;
        // Adapters can come between the two calls, hence the retries.
        if (result != ERROR_BUFFER_OVERFLOW)
            break;
    }
    // An empty buffer is how First recognises failure.
    m_buffer.clear();
}

const IP_ADAPTER_ADDRESSES* CAdapterRecords::First() const
{
    if (m_buffer.empty())
        return nullptr;
    return reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(m_buffer.data());
}

const IP_ADAPTER_ADDRESSES* CAdapterRecords::Find(const NET_LUID& luid) const
{
    for (const IP_ADAPTER_ADDRESSES* adapter = First(); adapter; adapter = adapter->Next) {
        if (adapter->Luid.Value == luid.Value)
            return adapter;
    }
    return nullptr;
}

std::string FormatAddress(const SOCKET_ADDRESS& address)
{
    const sockaddr* socketAddress = address.lpSockaddr;
    if (!socketAddress)
        return std::string();
    char text[INET6_ADDRSTRLEN] = {};
    const void* bytes = nullptr;
    if (socketAddress->sa_family == AF_INET)
        bytes = &reinterpret_cast<const sockaddr_in*>(socketAddress)->sin_addr;
    else if (socketAddress->sa_family == AF_INET6)
        bytes = &reinterpret_cast<const sockaddr_in6*>(socketAddress)->sin6_addr;
    if (!bytes || !inet_ntop(socketAddress->sa_family, bytes, text, sizeof text))
        return std::string();
    return text;
}

bool ReadInterfaceRow(const NET_LUID& luid, MIB_IF_ROW2& row)
{
    // Zeroing the row first leaves the LUID as its only key.
    row = MIB_IF_ROW2();
    row.InterfaceLuid = luid;
    return GetIfEntry2(&row) == NO_ERROR;
}
