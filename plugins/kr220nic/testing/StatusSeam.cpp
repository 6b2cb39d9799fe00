// Only in the tests' copy of the plug-in (KR220FAIL.DLL): facts this Wine
// never reports (whether the address came from DHCP and from which server,
// the link's speed) given to an adapter by name, and a count of the plug-in's
// readings of an adapter's status, by which a test sees that a hidden page
// asks the system nothing.
#include "StatusSeam.h"
#include "CriticalSection.h"
#include <map>
#include <string>

namespace {

struct GivenFacts {
    bool dhcpGiven = false;
    bool dhcpEnabled = false;
    std::string dhcpServer;
    bool speedGiven = false;
    ULONG64 receiveSpeed = 0;
    ULONG64 transmitSpeed = 0;
};

CCriticalSection g_lock;
std::map<std::string, GivenFacts> g_given;   // by adapter name
volatile LONG g_reads = 0;

} // namespace

void AfterStatusRead(const AdapterEntry& adapter, AdapterStatus& status)
{
    InterlockedIncrement(&g_reads);
    CLock lock(g_lock);
    auto found = g_given.find(adapter.name);
    if (found == g_given.end())
        return;
    const GivenFacts& given = found->second;
    if (given.dhcpGiven) {
        status.addresses.dhcpEnabled = given.dhcpEnabled;
        status.addresses.dhcpServer = given.dhcpServer;
    }
    if (given.speedGiven) {
        status.receiveSpeed = given.receiveSpeed;
        status.transmitSpeed = given.transmitSpeed;
    }
}

extern "C" {

void __cdecl GiveDhcpFacts(const char* adapter, int enabled, const char* server)
{
    CLock lock(g_lock);
    GivenFacts& given = g_given[adapter ? adapter : ""];
    given.dhcpGiven = true;
    given.dhcpEnabled = enabled != 0;
    given.dhcpServer = server ? server : "";
}

void __cdecl GiveLinkSpeeds(const char* adapter, ULONG64 receive, ULONG64 transmit)
{
    CLock lock(g_lock);
    GivenFacts& given = g_given[adapter ? adapter : ""];
    given.speedGiven = true;
    given.receiveSpeed = receive;
    given.transmitSpeed = transmit;
}

int __cdecl StatusReadCount()
{
    return static_cast<int>(g_reads);
}

} // extern "C"
