// KR220NIC.DLL's tests past the adapter, run on targets the test gives, all
// on this machine's loopback: the router's echo (also an IPv6 router, which
// this Wine's IP Helper never lists and whose echo it cannot send), and the
// DNS query against a small server of the test's own that answers as each
// case asks. The lab tests (tests/lab) run them on a real network.
#include "EchoStatus.h"
#include "Kr220NicResource.h"
#include "PathTests.h"
#include <icmpapi.h>
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

const char DNS_HOST[] = "127.0.0.1";

SOCKADDR_INET Address(const char* text)
{
    SOCKADDR_INET address = {};
    if (strchr(text, ':')) {
        address.si_family = AF_INET6;
        inet_pton(AF_INET6, text, &address.Ipv6.sin6_addr);
    } else {
        address.si_family = AF_INET;
        inet_pton(AF_INET, text, &address.Ipv4.sin_addr);
    }
    return address;
}

PathTargets Targets(std::vector<const char*> own, std::vector<const char*> gateways, std::vector<const char*> dns)
{
    PathTargets targets;
    for (const char* address : own)
        targets.ownAddresses.push_back(Address(address));
    for (const char* address : gateways)
        targets.gateways.push_back(Address(address));
    for (const char* address : dns)
        targets.dnsServers.push_back(Address(address));
    return targets;
}

// A DNS server on DNS_HOST port 53 that answers each query as reply says;
// an empty answer sends nothing.
class FakeDnsServer {
public:
    explicit FakeDnsServer(std::function<std::vector<uint8_t>(const std::vector<uint8_t>& query)> reply)
        : m_reply(std::move(reply))
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        SOCKADDR_INET address = Address(DNS_HOST);
        address.Ipv4.sin_port = htons(53);
        m_bound = bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address.Ipv4) == 0;
        if (m_bound)
            m_thread = std::thread([this] { Serve(); });
    }
    ~FakeDnsServer()
    {
        m_stop = true;
        closesocket(m_socket);
        if (m_thread.joinable())
            m_thread.join();
        WSACleanup();
    }
    bool Bound() const { return m_bound; }

private:
    void Serve()
    {
        while (!m_stop) {
            uint8_t query[512];
            sockaddr_in from = {};
            int fromLength = sizeof from;
            int length = recvfrom(m_socket, reinterpret_cast<char*>(query), sizeof query, 0,
                                  reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (length <= 0)
                continue;
            std::vector<uint8_t> answer = m_reply(std::vector<uint8_t>(query, query + length));
            if (!answer.empty())
                sendto(m_socket, reinterpret_cast<const char*>(answer.data()), static_cast<int>(answer.size()), 0,
                       reinterpret_cast<sockaddr*>(&from), fromLength);
        }
    }

    std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> m_reply;
    SOCKET m_socket = INVALID_SOCKET;
    bool m_bound = false;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// The query sent back as a reply with this response code: its question, no answer.
std::vector<uint8_t> ReplyWithCode(const std::vector<uint8_t>& query, uint8_t code)
{
    std::vector<uint8_t> reply = query;
    reply[2] |= 0x80;
    reply[3] = static_cast<uint8_t>(0x80 | code);
    return reply;
}

} // namespace

TEST(PathTests, TheRoutersEchoPassesOrSaysWhyNot)
{
    // The loopback answers its own echo.
    EXPECT_EQ(0u, TestGatewayOf(Targets({ "127.0.0.1" }, { "127.0.0.1" }, {})));
    // No address of the router's family to send from: the router is not blamed.
    EXPECT_EQ(static_cast<UINT>(IDS_GATEWAY_UNCHECKED), TestGatewayOf(Targets({ "::1" }, { "127.0.0.1" }, {})));
    // An IPv6 router: this Wine cannot send the echo; where a system can,
    // its own loopback answers. Never "does not answer".
    HANDLE icmp6 = Icmp6CreateFile();
    bool canEcho6 = icmp6 != INVALID_HANDLE_VALUE;
    if (canEcho6)
        IcmpCloseHandle(icmp6);
    EXPECT_EQ(canEcho6 ? 0u : static_cast<UINT>(IDS_GATEWAY_UNCHECKED), TestGatewayOf(Targets({ "::1" }, { "::1" }, {})));
}

TEST(PathTests, OnlyAnEchoThatWentOutBlamesTheRouter)
{
    struct Case {
        DWORD status;
        const char* what;
        bool unanswered;
    } cases[] = {
        { IP_REQ_TIMED_OUT, "timed out", true },
        { IP_DEST_HOST_UNREACHABLE, "host unreachable: nothing answered on the local link", true },
        { IP_DEST_PROT_UNREACHABLE, "protocol unreachable, or for IPv6 prohibited, on the way", true },
        { IP_DEST_PORT_UNREACHABLE, "port unreachable", true },
        { IP_TTL_EXPIRED_TRANSIT, "hop limit reached on the way", true },
        { IP_TTL_EXPIRED_REASSEM, "reassembly time exceeded", true },
        { IP_PARAM_PROBLEM, "parameter problem", true },
        { IP_SOURCE_QUENCH, "source quench", true },
        { IP_GENERAL_FAILURE, "general failure: the system refused to send, for example by a prohibited route",
          false },
        { IP_NO_RESOURCES, "no resources", false },
        { IP_DEST_NET_UNREACHABLE, "no route", false },
        { IP_BAD_ROUTE, "bad route", false },
        { IP_BAD_DESTINATION, "bad destination", false },
        { IP_HW_ERROR, "hardware error", false },
        { IP_BAD_REQ, "bad request", false },
        { IP_BAD_OPTION, "bad option", false },
        { IP_OPTION_TOO_BIG, "option too big", false },
        { IP_PACKET_TOO_BIG, "packet too big for the link", false },
        { IP_BUF_TOO_SMALL, "reply buffer too small", false },
        { ERROR_INVALID_HANDLE, "a refused handle", false },
        { ERROR_INVALID_PARAMETER, "a refused parameter", false },
        { ERROR_NOT_ENOUGH_MEMORY, "no memory", false },
        { ERROR_NOT_SUPPORTED, "not supported", false },
        { ERROR_ACCESS_DENIED, "access denied", false },
        { 11999, "a status no documentation names", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.unanswered, EchoWentUnanswered(c.status)) << c.status << ": " << c.what;
}

TEST(PathTests, TheDnsServerPassesOnlyWithAWellFormedReplyToOurQuery)
{
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> reply;
        UINT expected;
    } cases[] = {
        { "no such name", [](const std::vector<uint8_t>& q) { return ReplyWithCode(q, 3); }, 0 },
        { "REFUSED", [](const std::vector<uint8_t>& q) { return ReplyWithCode(q, 5); }, IDS_DNS_REFUSES },
        { "SERVFAIL", [](const std::vector<uint8_t>& q) { return ReplyWithCode(q, 2); }, IDS_DNS_REFUSES },
        { "another query's id",
          [](const std::vector<uint8_t>& q) {
              std::vector<uint8_t> reply = ReplyWithCode(q, 0);
              reply[1] ^= 0xFF;
              return reply;
          },
          IDS_DNS_SILENT },
        { "cut short", [](const std::vector<uint8_t>& q) { return std::vector<uint8_t>(q.begin(), q.begin() + 11); },
          IDS_DNS_SILENT },
        { "nothing", [](const std::vector<uint8_t>&) { return std::vector<uint8_t>(); }, IDS_DNS_SILENT },
    };
    for (const Case& c : cases) {
        FakeDnsServer server(c.reply);
        if (!server.Bound())
            GTEST_SKIP() << "no DNS server can listen on " << DNS_HOST << " port 53 here";
        EXPECT_EQ(c.expected, TestDnsServerOf(Targets({ "127.0.0.1" }, {}, { DNS_HOST }))) << c.what;
    }
    // No server there at all.
    EXPECT_EQ(static_cast<UINT>(IDS_DNS_SILENT), TestDnsServerOf(Targets({ "127.0.0.1" }, {}, { DNS_HOST })));
    // No address of the server's family to ask from.
    EXPECT_EQ(static_cast<UINT>(IDS_DNS_UNCHECKED), TestDnsServerOf(Targets({ "::1" }, {}, { DNS_HOST })));
}

TEST(PathTests, SilentDnsServersShareOneTimeBudget)
{
    // What the test promises for any number of servers, and a bound well
    // above it that a budget of that size for each of four servers (four
    // times the promise) clearly exceeds.
    const DWORD PROMISED_MS = 3000;
    const DWORD BOUND_MS = 2 * PROMISED_MS;
    // Loopback addresses where no DNS server listens: no answer comes.
    const char* hosts[] = { "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5" };
    const DWORD start = GetTickCount();
    EXPECT_EQ(static_cast<UINT>(IDS_DNS_SILENT),
              TestDnsServerOf(Targets({ "127.0.0.1" }, {}, { hosts[0], hosts[1], hosts[2], hosts[3] })));
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_LT(elapsed, BOUND_MS) << "four silent servers took " << elapsed << " ms";
}
