/*
 * Checks whether an adapter's gateways answer an ICMP echo and its DNS servers a query.
 * ReadPathTargets collects the hosts and the adapter's own addresses; TryHosts then picks a
 * matching source address for each host and calls EchoOnce or QueryOnce until one host answers.
 * The best Outcome of all tries is turned into 0 or a text id. The DNS test needs Winsock running
 * for as long as its sockets are in use, so it holds a CWinsock throughout.
 */
#include "PathTests.h"
#include "AdapterRecords.h"
#include "DnsMessage.h"
#include "EchoStatus.h"
#include "Kr220NicResource.h"
#include "UdpSocket.h"
#include "RegistryKey.h"
#include <icmpapi.h>
#include <algorithm>
#include <cstring>

// The toolchain's headers lack these two of IP Helper's documented
// declarations; its import library has the function.
extern "C" DWORD WINAPI IcmpSendEcho2Ex(HANDLE icmp, HANDLE event, PVOID apcRoutine, PVOID apcContext,
                                        IPAddr source, IPAddr destination, LPVOID data, WORD dataSize,
                                        PIP_OPTION_INFORMATION options, LPVOID reply, DWORD replySize, DWORD timeoutMs);

namespace {

#pragma pack(push, 1)
// Packed to 26 bytes, with flowInfo directly behind the 2-byte port. The reply struct below has
// normal alignment, which puts status at offset 28; other packing would make EchoOnce read the
// status from the wrong bytes.
struct Ipv6AddressEx {
    USHORT port;
    ULONG flowInfo;
    USHORT address[8];
    ULONG scopeId;
};
#pragma pack(pop)
struct Icmpv6EchoReply {
    Ipv6AddressEx address;
    ULONG status;
    unsigned int roundTripTime;
};

const char PROGRAM_KEY[] = "SOFTWARE\\kr220dia";
// The system lists gateways only when asked by flag. DNS servers are listed unless skipped, so no
// skip flag for them may be added here.
const ULONG TARGET_FLAGS = GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST;
// Each test ends within about this long, whatever the number of hosts.
const DWORD TEST_BUDGET_MS = 3000;
const DWORD SHORTEST_WAIT_MS = 250;
const int ECHO_TRIES = 3;
const int QUERY_TRIES = 2;
const USHORT DNS_PORT = 53;

// What became of the tries at one host.
enum class Outcome { Answered, Refused, Silent, NotSent };

// A missing address, or one too long for the union, becomes all zeros, which is family AF_UNSPEC,
// instead of overrunning the result.
SOCKADDR_INET AddressOf(const SOCKET_ADDRESS& address)
{
    SOCKADDR_INET result = {};
    if (address.lpSockaddr && address.iSockaddrLength >= 0 &&
        static_cast<size_t>(address.iSockaddrLength) <= sizeof result)
        memcpy(&result, address.lpSockaddr, static_cast<size_t>(address.iSockaddrLength));
    return result;
}

// Only IPv6 has this distinction here; for an IPv4 address the answer is false, so SourceFor
// matches IPv4 by family alone.
bool IsLinkLocal(const SOCKADDR_INET& address)
{
    return address.si_family == AF_INET6 && IN6_IS_ADDR_LINKLOCAL(&address.Ipv6.sin6_addr);
}

// The adapter's own address to send from: the target's family, and link-local
// only for a link-local target. False when it has none.
bool SourceFor(const PathTargets& targets, const SOCKADDR_INET& target, SOCKADDR_INET& source)
{
    for (const SOCKADDR_INET& own : targets.ownAddresses) {
        // The first match in the system's order wins. A target fe80::1 takes an fe80 address of
        // the adapter; 2001:db8::1 passes over that one and takes a wider one.
        if (own.si_family == target.si_family && IsLinkLocal(own) == IsLinkLocal(target)) {
            source = own;
            return true;
        }
    }
    return false;
}

// Splits the budget evenly: 1 host with 3 tries gets 1000 ms a try, 2 hosts with 2 tries get 750
// ms. For 5 hosts with 3 tries the share of 200 ms is raised to 250 ms. Counting at least one host
// keeps the divisor above zero when the list is empty.
DWORD WaitPerTry(size_t hosts, int tries)
{
    DWORD share = TEST_BUDGET_MS / static_cast<DWORD>(std::max<size_t>(hosts, 1) * static_cast<size_t>(tries));
    return std::max(share, SHORTEST_WAIT_MS);
}

// What an echo's status says, where no echo reply from the target came.
Outcome UnansweredEcho(DWORD status)
{
    return EchoWentUnanswered(status) ? Outcome::Silent : Outcome::NotSent;
}

Outcome EchoOnce(const SOCKADDR_INET& source, const SOCKADDR_INET& target, DWORD waitMs)
{
    char data[] = "KR220NIC gateway check";
    // Room for the reply, its data and the status block the system may add.
    BYTE reply[sizeof(Icmpv6EchoReply) + sizeof(ICMP_ECHO_REPLY) + sizeof data + 64] = {};
    if (target.si_family == AF_INET) {
        HANDLE icmp = IcmpCreateFile();
        if (icmp == INVALID_HANDLE_VALUE)
            return Outcome::NotSent;
        DWORD count = IcmpSendEcho2Ex(icmp, nullptr, nullptr, nullptr, source.Ipv4.sin_addr.s_addr,
                                      target.Ipv4.sin_addr.s_addr, data, sizeof data, nullptr, reply, sizeof reply,
                                      waitMs);
        // Taken before the handle is closed, because closing may overwrite it. With no reply
        // counted, this error is the only account of what happened.
        DWORD error = GetLastError();
        IcmpCloseHandle(icmp);
        const auto* answer = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply);
        // A counted reply need not be an echo from the target: a router on the way may report it
        // unreachable, which shows in Status.
        if (count > 0 && answer->Status == IP_SUCCESS)
            return answer->Address == target.Ipv4.sin_addr.s_addr ? Outcome::Answered : Outcome::Silent;
        return UnansweredEcho(count > 0 ? answer->Status : error);
    }
    HANDLE icmp = Icmp6CreateFile();
    if (icmp == INVALID_HANDLE_VALUE)
        return Outcome::NotSent;
    sockaddr_in6 from = source.Ipv6;
    sockaddr_in6 to = target.Ipv6;
    DWORD count = Icmp6SendEcho2(icmp, nullptr, nullptr, nullptr, &from, &to, data, sizeof data, nullptr, reply,
                                 sizeof reply, waitMs);
    DWORD error = GetLastError();
    IcmpCloseHandle(icmp);
    const ULONG status = reinterpret_cast<const Icmpv6EchoReply*>(reply)->status;
    if (count > 0 && status == IP_SUCCESS)
        return Outcome::Answered;
    return UnansweredEcho(count > 0 ? status : error);
}

int SocketAddressLength(const SOCKADDR_INET& address)
{
    return address.si_family == AF_INET ? static_cast<int>(sizeof(sockaddr_in)) : static_cast<int>(sizeof(sockaddr_in6));
}

// Compares the port too, so the server's port must be set before replies are checked. IPv6 flow
// information and scope id are left out; a difference there does not reject a reply.
bool SameHost(const SOCKADDR_INET& a, const SOCKADDR_INET& b)
{
    if (a.si_family != b.si_family)
        return false;
    if (a.si_family == AF_INET)
        return a.Ipv4.sin_addr.s_addr == b.Ipv4.sin_addr.s_addr && a.Ipv4.sin_port == b.Ipv4.sin_port;
    return memcmp(&a.Ipv6.sin6_addr, &b.Ipv6.sin6_addr, sizeof a.Ipv6.sin6_addr) == 0 &&
           a.Ipv6.sin6_port == b.Ipv6.sin6_port;
}

// One query, then replies read until ours comes or the time is up; a datagram
// from another address, or one that is not our reply, is passed over.
Outcome QueryOnce(const SOCKADDR_INET& source, SOCKADDR_INET server, DWORD waitMs)
{
    CUdpSocket s(server.si_family);
    // Binding to the adapter's own address fixes the sender address of the query; port 0 lets the
    // system choose a free one.
    SOCKADDR_INET bound = source;
    if (bound.si_family == AF_INET)
        bound.Ipv4.sin_port = 0;
    else
        bound.Ipv6.sin6_port = 0;
    if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&bound), SocketAddressLength(bound)) != 0)
        return Outcome::NotSent;
    // The server is a copy made for this call, so setting its port leaves the caller's targets
    // unchanged.
    if (server.si_family == AF_INET)
        server.Ipv4.sin_port = htons(DNS_PORT);
    else
        server.Ipv6.sin6_port = htons(DNS_PORT);
    static LONG s_queries;
    // The counter makes ids differ between queries sent within one clock tick: its factor is odd,
    // so the low 16 bits do not repeat until 65536 queries later.
    const uint16_t id = static_cast<uint16_t>(GetTickCount() ^ (GetCurrentProcessId() << 4) ^
                                              static_cast<DWORD>(InterlockedIncrement(&s_queries)) * 40503u);
    std::vector<uint8_t> query = RootNameServerQuery(id);
    if (sendto(s, reinterpret_cast<const char*>(query.data()), static_cast<int>(query.size()), 0,
               reinterpret_cast<sockaddr*>(&server), SocketAddressLength(server)) != static_cast<int>(query.size()))
        return Outcome::NotSent;

    const DWORD deadline = GetTickCount() + waitMs;
    // The signed difference survives the tick count's wrap to zero: a deadline of 100 with the
    // clock at 0xFFFFFFF0 leaves 116 ms.
    for (DWORD now = GetTickCount(); static_cast<LONG>(deadline - now) > 0; now = GetTickCount()) {
        fd_set readable;
        // select overwrites the set, so it is filled again on each pass; the timeout is likewise
        // worked out from the time left, 750 ms becoming 0 s and 750000 µs.
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        DWORD left = deadline - now;
        timeval timeout = { static_cast<long>(left / 1000), static_cast<long>(left % 1000) * 1000 };
        if (select(0, &readable, nullptr, nullptr, &timeout) != 1)
            break;
        uint8_t reply[1500];
        SOCKADDR_INET from = {};
        int fromLength = sizeof from;
        int length = recvfrom(s, reinterpret_cast<char*>(reply), sizeof reply, 0, reinterpret_cast<sockaddr*>(&from),
                              &fromLength);
        // A failed read does not end the wait. Winsock can report an ICMP port unreachable for the
        // query this way, as WSAECONNRESET.
        if (length < 0 || !SameHost(from, server))
            continue;
        DnsReply read = ReadDnsReply(reply, static_cast<size_t>(length), id);
        if (read == DnsReply::Answered)
            return Outcome::Answered;
        if (read == DnsReply::Refused)
            return Outcome::Refused;
    }
    return Outcome::Silent;
}

// Tries each host in turn until one answers; the best outcome of all.
template <class Try>
Outcome TryHosts(const PathTargets& targets, const std::vector<SOCKADDR_INET>& hosts, int tries, Try tryOnce)
{
    Outcome best = Outcome::NotSent;
    const DWORD waitMs = WaitPerTry(hosts.size(), tries);
    for (const SOCKADDR_INET& host : hosts) {
        SOCKADDR_INET source;
        // A host the adapter has no fitting address for is not tried. If that holds for all of
        // them, the result stays NotSent.
        if (!SourceFor(targets, host, source))
            continue;
        for (int attempt = 0; attempt < tries; ++attempt) {
            Outcome outcome = tryOnce(source, host, waitMs);
            if (outcome == Outcome::Answered)
                return outcome;
            // Ranks Refused above Silent and Silent above NotSent. Silent then Refused gives
            // Refused, Refused then Silent stays Refused, and NotSent never replaces anything.
            if (best == Outcome::NotSent || outcome == Outcome::Refused)
                best = outcome == Outcome::NotSent ? best : outcome;
            // Asking again changes nothing where nothing went out or the server refused.
            if (outcome == Outcome::NotSent || outcome == Outcome::Refused)
                break;
        }
    }
    return best;
}

// Pairs one successful WSAStartup with one WSACleanup; copying is barred because a copy would
// clean up a second time.
class CWinsock {
public:
    CWinsock() : m_started(WSAStartup(MAKEWORD(2, 2), &m_data) == 0) {}
    ~CWinsock()
    {
        if (m_started)
            WSACleanup();
    }
    CWinsock(const CWinsock&) = delete;
    CWinsock& operator=(const CWinsock&) = delete;
    bool Started() const { return m_started; }

private:
    // Must stay declared before m_started: members are initialized in this order, and the zeroing
    // would otherwise wipe what WSAStartup had filled in.
    WSADATA m_data = {};
    bool m_started;
};

} // namespace

bool ReadPathTargets(const NET_LUID& adapter, PathTargets& targets)
{
    CAdapterRecords records(TARGET_FLAGS);
    const IP_ADAPTER_ADDRESSES* found = records.Find(adapter);
    if (!found)
        return false;
    // Drops whatever the caller's struct held, so the lists describe this adapter alone. When the
    // adapter is not found, the struct is left untouched.
    targets = PathTargets();
    for (const IP_ADAPTER_UNICAST_ADDRESS* own = found->FirstUnicastAddress; own; own = own->Next)
        targets.ownAddresses.push_back(AddressOf(own->Address));
    for (const IP_ADAPTER_GATEWAY_ADDRESS* gateway = found->FirstGatewayAddress; gateway; gateway = gateway->Next)
        targets.gateways.push_back(AddressOf(gateway->Address));
    for (const IP_ADAPTER_DNS_SERVER_ADDRESS* server = found->FirstDnsServerAddress; server; server = server->Next)
        targets.dnsServers.push_back(AddressOf(server->Address));
    return true;
}

// Off by default: a missing key, an unreadable value or a number other than 1 all give false.
bool NetworkTestsSwitchedOn()
{
    CRegistryKey key;
    DWORD on = 0;
    return key.OpenToRead(HKEY_LOCAL_MACHINE, PROGRAM_KEY) == ERROR_SUCCESS && key.ReadDword("NetworkTests", &on) &&
           on == 1;
}

UINT TestGateway(const NET_LUID& adapter)
{
    PathTargets targets;
    return ReadPathTargets(adapter, targets) ? TestGatewayOf(targets) : IDS_ADAPTER_GONE;
}

UINT TestDnsServer(const NET_LUID& adapter)
{
    PathTargets targets;
    return ReadPathTargets(adapter, targets) ? TestDnsServerOf(targets) : IDS_ADAPTER_GONE;
}

UINT TestGatewayOf(const PathTargets& targets)
{
    switch (TryHosts(targets, targets.gateways, ECHO_TRIES, &EchoOnce)) {
    case Outcome::Answered:
        return 0;
    // Also the result for an empty gateway list, since then nothing was sent.
    case Outcome::NotSent:
        return IDS_GATEWAY_UNCHECKED;
    default:
        return IDS_GATEWAY_SILENT;
    }
}

UINT TestDnsServerOf(const PathTargets& targets)
{
    // Declared before the tries so that it outlives each socket QueryOnce opens; the gateway test
    // uses the ICMP functions and does without it.
    CWinsock winsock;
    if (!winsock.Started())
        return IDS_STACK_UNAVAILABLE;
    switch (TryHosts(targets, targets.dnsServers, QUERY_TRIES, &QueryOnce)) {
    case Outcome::Answered:
        return 0;
    case Outcome::Refused:
        return IDS_DNS_REFUSES;
    case Outcome::Silent:
        return IDS_DNS_SILENT;
    default:
        return IDS_DNS_UNCHECKED;
    }
}
