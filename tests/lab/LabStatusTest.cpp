// KR220NIC.DLL's Status page in the real main dialog on the lab network
// (scripts/lab.sh), one case per run of this program: lab_tests.py makes the
// lab's state, runs the case in the client's namespace and, where a case
// asks for a step between two refreshes ("LAB-STEP name" on standard
// output), does it and answers on standard input. The dialog runs the tests'
// copy KR220FAIL.DLL: this Wine reports no link speed, so the case is given
// the lab link's speed as Linux reports it (KR220_LAB_SPEED_BPS) and the page
// must show it in Windows' units (KR220_LAB_SPEED_TEXT, worded by the
// script). The only traffic sent goes to the lab's router.
#include <winsock2.h>
#include <ws2tcpip.h>
#include "Kr220NicLoader.h"
#include "StatusPageFixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

const char LAB_ADAPTER[] = "kr220c0";
const char ROUTER[] = "192.0.2.1";
const USHORT DISCARD_PORT = 9;
const DWORD REFRESH_MS = 2000;
const DWORD RUN_LIMIT_MS = 60000;

typedef void (__cdecl* GiveLinkSpeedsFn)(const char* adapter, ULONG64 receive, ULONG64 transmit);

std::string Environment(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

// Asks the lab script for a step and waits until it is done.
void LabStep(const char* name)
{
    std::cout << "LAB-STEP " << name << std::endl;
    std::string done;
    std::getline(std::cin, done);
}

// A count as the page shows it, its thousands separators left out.
ULONG64 CountOf(const std::string& text)
{
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    return digits.empty() ? 0 : std::stoull(digits);
}

// Datagrams to the router's discard port: traffic that stays in the lab.
void SendToRouter(int datagrams, int size)
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in router = {};
    router.sin_family = AF_INET;
    router.sin_port = htons(DISCARD_PORT);
    inet_pton(AF_INET, ROUTER, &router.sin_addr);
    std::string payload(static_cast<size_t>(size), 'k');
    for (int i = 0; i < datagrams; ++i)
        sendto(s, payload.data(), size, 0, reinterpret_cast<sockaddr*>(&router), sizeof router);
    closesocket(s);
    WSACleanup();
}

class LabStatus : public StatusPageFixture {
protected:
    void SetUp() override
    {
        LoadedNicPlugin plugin;
        ASSERT_TRUE(plugin.Load());
        std::vector<std::string> names = plugin.CardNames();
        plugin.Unload();
        auto found = std::find(names.begin(), names.end(), LAB_ADAPTER);
        ASSERT_NE(names.end(), found) << "no lab adapter: run this in the lab's client namespace";
        m_adapter = static_cast<int>(found - names.begin());
        SetNicDlls(SEAM_PLUGIN);
        // The tests past the adapter, which every test program switches off
        // as it starts, are on in the lab: nothing goes past its router.
        DWORD on = 1;
        RegSetKeyValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\kr220dia", "NetworkTests", REG_DWORD, &on, sizeof on);
    }

    // Pumps messages until the page has refreshed once more. Each refresh
    // reads twice: the link and counters at once, the addresses a moment
    // later on their own thread; two more readings hold exactly one refresh
    // that began after the call.
    static bool NextRefresh()
    {
        const int count = ReadCount();
        DWORD end = GetTickCount() + 10 * REFRESH_MS;
        while (static_cast<LONG>(end - GetTickCount()) > 0 && ReadCount() < count + 2)
            PumpMessages(20);
        return ReadCount() >= count + 2;
    }
    // Runs the adapter's tests from the Diagnostics page and shows the Status page again.
    std::vector<std::string> RunAndReadLastRun(CDiagDialog& dialog)
    {
        ClickListItem(CardList(dialog), m_adapter);
        HWND tests = OpenDiagnostics(dialog);
        Click(tests, IDC_TEST_CHIP);
        EXPECT_TRUE(WaitForIdle(tests, RUN_LIMIT_MS));
        HWND page = ShowStatus(dialog);
        return ListBoxItems(GetDlgItem(page, IDC_STATUS_LAST_RUN));
    }
};

// How many of the graph's pixels above its baseline are painted in the
// colour of either rate.
int PaintedAboveBaseline(HWND graph)
{
    WindowCapture shot(graph);
    const COLORREF received = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF sent = GetSysColor(COLOR_WINDOWTEXT);
    int painted = 0;
    // Inside the frame, above the baseline row (the height's last two rows).
    for (int y = 1; y < shot.Height() - 3; ++y)
        for (int x = 1; x < shot.Width() - 1; ++x) {
            COLORREF c = shot.Pixel(x, y);
            if (c == received || c == sent)
                ++painted;
        }
    return painted;
}

} // namespace

TEST_F(LabStatus, ShowsConnectedTheLinksSpeedAndTrafficThatGrowsWithItsGraph)
{
    const std::string speedText = Environment("KR220_LAB_SPEED_TEXT");
    const ULONG64 speed = std::strtoull(Environment("KR220_LAB_SPEED_BPS").c_str(), nullptr, 10);
    ASSERT_FALSE(speedText.empty());
    RunDialog([&](CDiagDialog& dialog) {
        auto giveSpeeds = ProcAddress<GiveLinkSpeedsFn>(GetModuleHandleA(SEAM_PLUGIN), "GiveLinkSpeeds");
        ASSERT_NE(nullptr, giveSpeeds);
        giveSpeeds(LAB_ADAPTER, speed, speed);
        HWND page = ShowStatus(dialog);
        ASSERT_NE(nullptr, page);
        EXPECT_EQ("Connected", Text(page, IDC_STATUS_LINK));
        EXPECT_EQ(speedText, Text(page, IDC_STATUS_SPEED));
        EXPECT_EQ("Ethernet", Text(page, IDC_STATUS_TYPE));
        std::vector<std::string> addresses = ListBoxItems(GetDlgItem(page, IDC_STATUS_ADDRESSES));
        for (const char* line : { "IP address: 192.0.2.2/24", "IP address: 2001:db8::2/64",
                                  "Default gateway: 192.0.2.1", "DNS server: 192.0.2.1", "DHCP: No" })
            EXPECT_NE(addresses.end(), std::find(addresses.begin(), addresses.end(), line)) << line;

        ASSERT_TRUE(NextRefresh());
        const ULONG64 bytesBefore = CountOf(Text(page, IDC_STATUS_BYTES_SENT));
        const ULONG64 framesBefore = CountOf(Text(page, IDC_STATUS_FRAMES_SENT));
        const int paintedBefore = PaintedAboveBaseline(GetDlgItem(page, IDC_STATUS_GRAPH));
        // Traffic through two refreshes: 300 datagrams of 1000 bytes in each.
        for (int refresh = 0; refresh < 2; ++refresh) {
            SendToRouter(300, 1000);
            ASSERT_TRUE(NextRefresh());
        }
        EXPECT_GE(CountOf(Text(page, IDC_STATUS_BYTES_SENT)), bytesBefore + 600 * 1000);
        EXPECT_GE(CountOf(Text(page, IDC_STATUS_FRAMES_SENT)), framesBefore + 600);
        const std::string rate = Text(page, IDC_STATUS_RATE_SENT);
        EXPECT_NE(std::string::npos, rate.find("KB/s")) << rate;
        EXPECT_GT(atof(rate.c_str()), 0.0) << rate;
        EXPECT_NE(std::string::npos, Text(page, IDC_STATUS_SCALE).find("KB/s")) << Text(page, IDC_STATUS_SCALE);
        const int paintedAfter = PaintedAboveBaseline(GetDlgItem(page, IDC_STATUS_GRAPH));
        EXPECT_GT(paintedAfter, paintedBefore) << "before " << paintedBefore;
    });
}

TEST_F(LabStatus, TheLinkSetDownShowsNotConnectedAtTheNextRefresh)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = ShowStatus(dialog);
        ASSERT_NE(nullptr, page);
        ASSERT_EQ("Connected", Text(page, IDC_STATUS_LINK));
        LabStep("link-down");
        ASSERT_TRUE(NextRefresh());
        EXPECT_EQ("Not connected", Text(page, IDC_STATUS_LINK));
        LabStep("link-up");
        ASSERT_TRUE(NextRefresh());
        EXPECT_EQ("Connected", Text(page, IDC_STATUS_LINK));
    });
}

TEST_F(LabStatus, AnAutomaticAddressAloneShowsTheAdviceAndFailsTheAddressTest)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = ShowStatus(dialog);
        ASSERT_NE(nullptr, page);
        std::vector<std::string> addresses = ListBoxItems(GetDlgItem(page, IDC_STATUS_ADDRESSES));
        ASSERT_FALSE(addresses.empty());
        EXPECT_EQ(0u, addresses[0].rfind("Note: The adapter has only an automatic private address (169.254.x.x): "
                                         "no DHCP server answered.", 0)) << addresses[0];
        EXPECT_NE(addresses.end(), std::find(addresses.begin(), addresses.end(), "IP address: 169.254.10.2/16"));

        std::vector<std::string> run = RunAndReadLastRun(dialog);
        ASSERT_GE(run.size(), 4u);
        EXPECT_EQ("Link status: Passed", run[1]);
        EXPECT_EQ(0u, run[2].rfind("IP address: Failed: The adapter has only an automatic private address", 0)) << run[2];
        for (size_t i = 3; i < run.size(); ++i)
            EXPECT_NE(std::string::npos, run[i].find(": Not run")) << run[i];
    });
}

TEST_F(LabStatus, TheLastRunAfterARunThatFailsAtTheDnsServer)
{
    RunDialog([&](CDiagDialog& dialog) {
        std::vector<std::string> run = RunAndReadLastRun(dialog);
        const std::vector<std::string> expected = {
            "Link status: Passed",
            "IP address: Passed",
            "Default gateway: Passed",
            "DNS server: Failed: The DNS server (listed on the Addresses page) does not answer. Check that the router is "
            "on and connected to the internet, or the DNS server set for this adapter.",
            "Frame counters: Not run",
            "Loopback echo: Not run",
        };
        ASSERT_EQ(expected.size() + 1, run.size()) << ::testing::PrintToString(run);
        EXPECT_EQ(0u, run[0].rfind("Ended: ", 0)) << run[0];
        EXPECT_EQ(expected, std::vector<std::string>(run.begin() + 1, run.end()));
    });
}

TEST_F(LabStatus, TheLastRunAfterARunThatFailsAtTheLink)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = ShowStatus(dialog);
        ASSERT_NE(nullptr, page);
        EXPECT_EQ("Not connected", Text(page, IDC_STATUS_LINK));
        std::vector<std::string> run = RunAndReadLastRun(dialog);
        ASSERT_GE(run.size(), 3u) << ::testing::PrintToString(run);
        EXPECT_EQ("Link status: Failed: The adapter's link is down.", run[1]);
        for (size_t i = 2; i < run.size(); ++i)
            EXPECT_NE(std::string::npos, run[i].find(": Not run")) << run[i];
    });
}
