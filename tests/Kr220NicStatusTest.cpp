// KR220NIC.DLL's export beyond the contract, NicStatusReport: the Status
// sections of one adapter as text and as JSON, with the plug-in's record of
// the last run it answered. Each test loads the plug-in afresh, so that it
// begins with no run recorded. The tests' copy KR220FAIL.DLL gives facts this
// Wine never reports (DHCP, link speeds).
#include "Kr220NicLoader.h"
#include "StrictJson.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstring>

namespace {

// Calls the plug-in's report export by address and checks the answer as text, as JSON and as a
// byte count. A test begins with Load, which resolves the export and finds the loopback adapter;
// it then reads through Report, or calls the pointer directly where the buffer or a failure is the
// subject. What the plug-in keeps between calls matters: the run made by RunEveryTest and the
// counters measured for an earlier report change what a later one says. TearDown releases the
// adapter before it unloads the DLL, so none of this reaches the next test.
typedef int (__cdecl* NicStatusReportFn)(int card, int json, char* buffer, int capacity);
typedef void (__cdecl* GiveDhcpFactsFn)(const char* adapter, int enabled, const char* server);
typedef void (__cdecl* GiveLinkSpeedsFn)(const char* adapter, ULONG64 receive, ULONG64 transmit);
typedef void (__cdecl* FailAllocationsFn)(int fail);

const int TEXT_JSON = 1;
const int TEXT_PLAIN = 0;
const size_t ROOM = 65536;

class Kr220NicStatusReport : public ::testing::Test {
protected:
    void Load(const char* file = PLUGIN_FILE)
    {
        // Loading a DLL that is already in the process only adds a reference and keeps its static
        // data, so a leftover module would bring an earlier test's recorded run with it.
        ASSERT_EQ(nullptr, GetModuleHandleA(PluginPath(file).c_str())) << "loaded already";
        ASSERT_TRUE(m_plugin.Load(file));
        Resolve(m_plugin.module, "NicStatusReport", m_report);
        ASSERT_NE(nullptr, m_report);
        m_loopback = m_plugin.SelectLoopback();
        ASSERT_GE(m_loopback, 0);
        // The loopback was selected only to learn its index; reports are read with no adapter
        // selected unless a test selects one.
        m_plugin.UnSelectCard();
    }
    void TearDown() override
    {
        // The module is null when loading failed, and then there is no export to call.
        if (m_plugin.module)
            m_plugin.UnSelectCard();
        m_plugin.Unload();
    }

    // The report, read into a buffer with room to spare.
    std::string Report(int card, int json)
    {
        // The filler holds no zero byte, so the strlen below finds either the terminator the
        // plug-in wrote or, at the latest, the string's own.
        std::string buffer(ROOM, '\x5A');
        int needed = m_report(card, json, buffer.data(), static_cast<int>(buffer.size()));
        // The answer counts the terminating NUL: for "abc" it is 4, and 3 characters are returned.
        // An answer of 0 becomes an empty string.
        if (needed <= 0)
            return std::string();
        EXPECT_LE(static_cast<size_t>(needed), ROOM);
        EXPECT_EQ(static_cast<size_t>(needed - 1), strlen(buffer.c_str()));
        return buffer.substr(0, static_cast<size_t>(needed - 1));
    }

    // Selects the loopback and runs the tests in index order, the order in which the report is
    // later expected to list them. The adapter stays selected until TearDown.
    void RunEveryTest()
    {
        ASSERT_EQ(0, m_plugin.SelectCard(m_loopback));
        for (int test = 0; test < m_plugin.TestCount(); ++test)
            ASSERT_EQ(0, m_plugin.RunTest(test)) << "test " << test;
    }

    LoadedNicPlugin m_plugin;
    NicStatusReportFn m_report = nullptr;
    int m_loopback = -1;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(Kr220NicStatusReport, NamesNoAdapterPastTheList)
{
    Load();
    const int count = m_plugin.CardCount();
    char buffer[64] = "untouched";
    // Valid indexes end at count - 1, so count is the first one refused. The two extremes would
    // expose a range check that overflows.
    for (int card : { count, count + 1, -1, INT_MAX, INT_MIN }) {
        for (int json : { TEXT_PLAIN, TEXT_JSON }) {
            EXPECT_EQ(0, m_report(card, json, buffer, sizeof buffer)) << "card " << card;
            EXPECT_STREQ("untouched", buffer);
        }
    }
}

TEST_F(Kr220NicStatusReport, WritesOnlyIntoABufferThatHoldsTheWholeText)
{
    Load();
    for (int json : { TEXT_PLAIN, TEXT_JSON }) {
        // A null buffer with capacity 0 only asks for the size. It includes the NUL, so more than
        // 1 means there is some text.
        const int needed = m_report(m_loopback, json, nullptr, 0);
        ASSERT_GT(needed, 1);
        // The 16 extra bytes lie beyond the capacity passed below, so a write past it shows up as
        // changed filler.
        std::string small(static_cast<size_t>(needed + 16), '\x5A');
        // One byte short: nothing written, the size still given.
        int given = m_report(m_loopback, json, small.data(), needed - 1);
        // The size may differ a little from the first call, because the digits of the counters and
        // rates can change in between; 64 bytes are allowed for that.
        EXPECT_GE(given, needed - 64);
        EXPECT_EQ(std::string(small.size(), '\x5A'), small) << "written into a buffer too small";
        // The counters may grow between two calls: a call whose size fits is written whole.
        bool written = false;
        for (int attempt = 0; attempt < 5 && !written; ++attempt) {
            std::string exact(static_cast<size_t>(given + 16), '\x5A');
            int now = m_report(m_loopback, json, exact.data(), given);
            // A larger answer means that the report outgrew the capacity and the next attempt uses
            // the new size. With given 500 and now 498, the NUL is at index 497 and the filler at
            // index 500, the first byte past the capacity, must be intact.
            if (now <= given) {
                written = true;
                EXPECT_EQ('\0', exact[static_cast<size_t>(now - 1)]);
                EXPECT_EQ(static_cast<size_t>(now - 1), strlen(exact.c_str()));
                EXPECT_EQ('\x5A', exact[static_cast<size_t>(given)]);
            }
            given = now;
        }
        EXPECT_TRUE(written);
    }
}

TEST_F(Kr220NicStatusReport, TextGivesTheFourSectionsOfTheLoopbackInCrlfLinesBeforeAnyRun)
{
    Load();
    std::string text = Report(m_loopback, TEXT_PLAIN);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(0u, text.rfind("Connection\r\n  Link: Connected\r\n", 0)) << text;
    for (const char* part : { "\r\n  Type: Loopback\r\n", "\r\nActivity\r\n  Bytes sent: ", "\r\n  Rate received: ",
                              "\r\nAddresses\r\n", "\r\n  IP address: 127.0.0.1/8\r\n", "\r\n  DHCP: No\r\n",
                              "\r\nLast diagnostic run\r\n  No diagnostic run was made yet.\r\n" })
        EXPECT_TRUE(Contains(text, part)) << part << " in\n" << text;
    // The text must not begin with a UTF-8 byte order mark.
    EXPECT_NE("\xEF\xBB\xBF", text.substr(0, 3));
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a line ended without CR at " << at;
    EXPECT_EQ("\r\n", text.substr(text.size() - 2));
}

TEST_F(Kr220NicStatusReport, JsonIsOneStrictObjectWithTheSameSections)
{
    Load();
    std::string json = Report(m_loopback, TEXT_JSON);
    EXPECT_TRUE(StrictJson(json).Valid()) << json;
    EXPECT_EQ(0u, json.rfind("{\"connection\":{\"link\":\"Connected\"", 0)) << json;
    // The closing brace in the last part shows that lastRun is the final member.
    for (const char* part : { "\"activity\":{\"bytesSent\":", "\"addresses\":{\"ipAddresses\":[", "\"127.0.0.1/8\"",
                              "\"type\":\"Loopback\"", "\"lastRun\":null}" })
        EXPECT_TRUE(Contains(json, part)) << part << " in " << json;
}

TEST_F(Kr220NicStatusReport, TheLastRunIsRecordedTestByTestForItsAdapterOnly)
{
    Load();
    RunEveryTest();
    std::string text = Report(m_loopback, TEXT_PLAIN);
    size_t at = text.find("\r\nLast diagnostic run\r\n  Ended: ");
    ASSERT_NE(std::string::npos, at) << text;
    for (int test = 0; test < m_plugin.TestCount(); ++test) {
        std::string line = "\r\n  " + m_plugin.LoadText(static_cast<UINT>(m_plugin.TestName(test))) + ": Passed\r\n";
        // Each search starts where the previous line was found, so the lines must come in test
        // order. That position is the CR LF in front of the line, and the CR LF that ends it also
        // begins the next match.
        size_t next = text.find(line, at);
        EXPECT_NE(std::string::npos, next) << line << " after the one before, in\n" << text;
        // After a miss the old position is kept, so the remaining tests are still looked for and
        // reported.
        at = next == std::string::npos ? at : next;
    }
    std::string json = Report(m_loopback, TEXT_JSON);
    EXPECT_TRUE(StrictJson(json).Valid()) << json;
    EXPECT_TRUE(Contains(json, "\"lastRun\":{\"ended\":\"")) << json;
    EXPECT_TRUE(Contains(json, "\"name\":\"Link status\",\"outcome\":\"passed\",\"advice\":null")) << json;

    // A run on the loopback must not appear in the report of another adapter.
    for (int card = 0; card < m_plugin.CardCount(); ++card) {
        if (card != m_loopback) {
            EXPECT_TRUE(Contains(Report(card, TEXT_PLAIN), "  No diagnostic run was made yet.\r\n")) << "card " << card;
        }
    }

}

TEST_F(Kr220NicStatusReport, RatesComeFromTheMeasurementBefore)
{
    Load();
    // A rate needs two measurements, and the first report after loading has none before it.
    EXPECT_TRUE(Contains(Report(m_loopback, TEXT_PLAIN), "  Rate sent: Not measured\r\n"));
    // Leaves a little over a second between the two measurements.
    Sleep(1100);
    std::string text = Report(m_loopback, TEXT_PLAIN);
    EXPECT_FALSE(Contains(text, "Not measured")) << text;
    EXPECT_TRUE(Contains(text, " B/s\r\n")) << text;
    EXPECT_TRUE(Contains(Report(m_loopback, TEXT_JSON), "\"bytesPerSecondSent\":"));
    // These JSON reports follow the text report without a pause, and must still give a number, not
    // null.
    EXPECT_FALSE(Contains(Report(m_loopback, TEXT_JSON), "\"bytesPerSecondSent\":null"));
}

TEST_F(Kr220NicStatusReport, DhcpFactsAndSpeedsWhereTheSystemGivesThem)
{
    // This Wine reports neither; the tests' copy of the plug-in gives them.
    Load("KR220FAIL.DLL");
    // The plug-in's copy takes the facts by adapter name, not by index.
    const std::string name = m_plugin.CardNames()[static_cast<size_t>(m_loopback)];
    GiveDhcpFactsFn giveDhcp = nullptr;
    GiveLinkSpeedsFn giveSpeeds = nullptr;
    Resolve(m_plugin.module, "GiveDhcpFacts", giveDhcp);
    Resolve(m_plugin.module, "GiveLinkSpeeds", giveSpeeds);
    ASSERT_TRUE(giveDhcp && giveSpeeds);
    std::string text = Report(m_loopback, TEXT_PLAIN);
    // The state before any facts are given, so that the later lines are known to come from them.
    EXPECT_TRUE(Contains(text, "  Speed: Not available\r\n")) << text;
    EXPECT_TRUE(Contains(text, "  DHCP: No\r\n")) << text;

    giveDhcp(name.c_str(), 1, "192.0.2.1");
    // The text scales each speed by itself, 1000000000 to "1.0 Gbps" and 100000000 to "100 Mbps",
    // while the JSON keeps the plain bits per second.
    giveSpeeds(name.c_str(), 1000000000, 100000000);
    text = Report(m_loopback, TEXT_PLAIN);
    EXPECT_TRUE(Contains(text, "  Speed: Receive 1.0 Gbps, transmit 100 Mbps\r\n")) << text;
    EXPECT_TRUE(Contains(text, "  DHCP: Yes, server 192.0.2.1\r\n")) << text;
    std::string json = Report(m_loopback, TEXT_JSON);
    for (const char* part : { "\"receiveBitsPerSecond\":1000000000", "\"transmitBitsPerSecond\":100000000",
                              "\"dhcpEnabled\":true", "\"dhcpServer\":\"192.0.2.1\"" })
        EXPECT_TRUE(Contains(json, part)) << part << " in " << json;
}

TEST_F(Kr220NicStatusReport, AFailedAllocationGivesNoReportAndThrowsNothing)
{
    Load("KR220FAIL.DLL");
    FailAllocationsFn failAllocations = nullptr;
    Resolve(m_plugin.module, "FailAllocations", failAllocations);
    ASSERT_NE(nullptr, failAllocations);
    char buffer[256] = "untouched";
    // Stays on for both formats. The failure has to come back as the answer 0 with the buffer
    // unchanged, not as an exception out of the export.
    failAllocations(1);
    EXPECT_EQ(0, m_report(m_loopback, TEXT_PLAIN, buffer, sizeof buffer));
    EXPECT_EQ(0, m_report(m_loopback, TEXT_JSON, buffer, sizeof buffer));
    failAllocations(0);
    EXPECT_STREQ("untouched", buffer);
    // With allocations working again the same call gives a size, so the failure left nothing
    // behind that blocks later reports.
    EXPECT_GT(m_report(m_loopback, TEXT_PLAIN, nullptr, 0), 0);
}
