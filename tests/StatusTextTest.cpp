// How KR220NIC.DLL words an adapter's Status sections, from every kind of
// answer the system may give, including those this Wine never gives (a
// switched-off adapter, link speeds, DHCP); its record of the last run, its
// graph's scale and its report file. From the plug-in's own source.
#include "ReportFile.h"
#include "StatusGraph.h"
#include "StatusRecords.h"
#include "StatusReport.h"
#include "StatusText.h"
#include "StrictJson.h"
#include <gtest/gtest.h>
#include <ipifcons.h>

namespace {

SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    return time;
}

StatusFacts LabFacts()
{
    StatusFacts facts;
    facts.status.link = LinkCondition::Connected;
    facts.status.receiveSpeed = facts.status.transmitSpeed = 1000000000;
    facts.status.type = IF_TYPE_ETHERNET_CSMACD;
    facts.status.mtu = 1500;
    facts.status.mac = "02:00:5E:10:00:01";
    facts.status.counters.bytesSent = 1234567;
    facts.status.counters.bytesReceived = 89;
    facts.status.counters.framesSent = 1000;
    facts.status.counters.discardsReceived = 3;
    facts.status.addresses.ipAddresses = { "192.0.2.2/24", "2001:db8::2/64" };
    facts.status.addresses.gateways = { "192.0.2.1" };
    facts.status.addresses.dnsServers = { "192.0.2.1" };
    facts.rate.measured = true;
    facts.rate.sentPerSecond = 2048;
    facts.rate.receivedPerSecond = 10;
    facts.automaticAddressAdvice = "No DHCP server answered.";
    return facts;
}

std::vector<std::string> Texts(const std::vector<StatusLine>& lines)
{
    std::vector<std::string> texts;
    for (const StatusLine& line : lines)
        texts.push_back(LineText(line));
    return texts;
}

} // namespace

TEST(StatusText, LinkConditionFromTheAdministrativeOperationalAndMediaStates)
{
    struct Case {
        NET_IF_ADMIN_STATUS admin;
        IF_OPER_STATUS oper;
        NET_IF_MEDIA_CONNECT_STATE media;
        const char* expected;
    } cases[] = {
        { NET_IF_ADMIN_STATUS_UP, IfOperStatusUp, MediaConnectStateConnected, "Connected" },
        { NET_IF_ADMIN_STATUS_UP, IfOperStatusUp, MediaConnectStateUnknown, "Connected" },
        // This Wine's answer for a cable whose other end is off: up, media disconnected.
        { NET_IF_ADMIN_STATUS_UP, IfOperStatusUp, MediaConnectStateDisconnected, "Not connected" },
        { NET_IF_ADMIN_STATUS_UP, IfOperStatusDown, MediaConnectStateDisconnected, "Not connected" },
        { NET_IF_ADMIN_STATUS_UP, IfOperStatusLowerLayerDown, MediaConnectStateUnknown, "Not connected" },
        { NET_IF_ADMIN_STATUS_UP, IfOperStatusDormant, MediaConnectStateConnected, "Not connected" },
        { NET_IF_ADMIN_STATUS_DOWN, IfOperStatusDown, MediaConnectStateDisconnected, "Disabled" },
        { NET_IF_ADMIN_STATUS_DOWN, IfOperStatusUp, MediaConnectStateConnected, "Disabled" },
        { NET_IF_ADMIN_STATUS_UP, IfOperStatusNotPresent, MediaConnectStateUnknown, "Not present" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, LinkText(LinkConditionOf(c.admin, c.oper, c.media)))
            << "admin " << c.admin << ", oper " << c.oper << ", media " << c.media;
}

TEST(StatusText, SpeedsInWindowsUnits)
{
    struct Case {
        ULONG64 bitsPerSecond;
        const char* expected;
    } cases[] = {
        { 0, "" },
        { 300, "300 bps" },
        { 56000, "56 Kbps" },
        { 10000000, "10 Mbps" },
        { 54000000, "54 Mbps" },
        { 100000000, "100 Mbps" },
        { 866700000, "866.7 Mbps" },
        { 999999999, "1.0 Gbps" },
        { 1000000000, "1.0 Gbps" },
        { 2500000000ULL, "2.5 Gbps" },
        { 10000000000ULL, "10.0 Gbps" },
        { 999999, "1 Mbps" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, SpeedText(c.bitsPerSecond)) << c.bitsPerSecond;
}

TEST(StatusText, ReceiveAndTransmitApartOnlyWhereTheyDiffer)
{
    EXPECT_EQ("1.0 Gbps", SpeedLine(1000000000, 1000000000));
    EXPECT_EQ("Receive 300 Mbps, transmit 54 Mbps", SpeedLine(300000000, 54000000));
    EXPECT_EQ("Receive 10 Mbps, transmit not available", SpeedLine(10000000, 0));
    EXPECT_EQ("Not available", SpeedLine(0, 0));
}

TEST(StatusText, CountsRatesAndTheAdaptersOwnFacts)
{
    EXPECT_EQ("0", CountText(0));
    EXPECT_EQ("999", CountText(999));
    EXPECT_EQ("1,000", CountText(1000));
    EXPECT_EQ("18,446,744,073,709,551,615", CountText(~0ULL));
    EXPECT_EQ("0 B/s", RateText(0));
    EXPECT_EQ("999 B/s", RateText(999.4));
    EXPECT_EQ("1.0 KB/s", RateText(1000));
    EXPECT_EQ("12.5 KB/s", RateText(12800));
    EXPECT_EQ("4.5 MB/s", RateText(4.5 * 1024 * 1024));
    EXPECT_EQ("Ethernet", TypeText(IF_TYPE_ETHERNET_CSMACD));
    EXPECT_EQ("Interface type 999", TypeText(999));
    const BYTE mac[] = { 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E };
    EXPECT_EQ("00:1A:2B:3C:4D:5E", MacText(mac, sizeof mac));
    EXPECT_EQ("", MacText(mac, 0));
}

TEST(StatusText, AutomaticPrivateAddresses)
{
    struct Case {
        const char* address;
        bool automatic;
    } cases[] = {
        { "169.254.10.2/16", true },   { "169.254.0.1", true },       { "fe80::1/64", true },
        { "FE80::5437:93ff:fe5c:3926", true }, { "febf::1", true },   { "fec0::1", false },
        { "169.255.0.1", false },      { "192.0.2.2/24", false },     { "2001:db8::2/64", false },
        { "127.0.0.1/8", false },      { "::1/128", false },          { "fe8", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.automatic, IsAutomaticPrivate(c.address)) << c.address;
    EXPECT_TRUE(OnlyAutomaticPrivate({ "169.254.10.2/16", "fe80::1/64" }));
    EXPECT_FALSE(OnlyAutomaticPrivate({ "169.254.10.2/16", "192.0.2.2/24" }));
    EXPECT_FALSE(OnlyAutomaticPrivate({}));
}

TEST(StatusReport, AddressesWithTheirDhcpFactsAndTheAdviceForAnAutomaticAddress)
{
    StatusFacts facts = LabFacts();
    EXPECT_EQ((std::vector<std::string>{ "IP address: 192.0.2.2/24", "IP address: 2001:db8::2/64",
                                         "Default gateway: 192.0.2.1", "DNS server: 192.0.2.1", "DHCP: No" }),
              Texts(AddressLines(facts)));

    facts.status.addresses.dhcpEnabled = true;
    facts.status.addresses.dhcpServer = "192.0.2.1";
    EXPECT_EQ("DHCP: Yes, server 192.0.2.1", Texts(AddressLines(facts)).back());
    facts.status.addresses.dhcpServer.clear();
    EXPECT_EQ("DHCP: Yes", Texts(AddressLines(facts)).back());

    facts.status.addresses.ipAddresses = { "169.254.10.2/16", "fe80::2/64" };
    facts.status.addresses.gateways.clear();
    facts.status.addresses.dnsServers.clear();
    EXPECT_EQ((std::vector<std::string>{ "Note: No DHCP server answered.", "IP address: 169.254.10.2/16",
                                         "IP address: fe80::2/64", "Default gateway: None", "DNS server: None",
                                         "DHCP: Yes" }),
              Texts(AddressLines(facts)));
}

TEST(StatusReport, TextHasTheFourSectionsWithIndentedLinesAndCrlf)
{
    StatusFacts facts = LabFacts();
    facts.run.made = true;
    facts.run.ended = Time(2027, 1, 2, 9, 5, 7);
    facts.run.steps = { { "Link status", StepOutcome::Passed, "" },
                        { "DNS server", StepOutcome::Failed, "The DNS server does not answer." },
                        { "Frame counters", StepOutcome::NotRun, "" } };
    const std::string expected =
        "Connection\r\n"
        "  Link: Connected\r\n"
        "  Speed: 1.0 Gbps\r\n"
        "  Type: Ethernet\r\n"
        "  MTU: 1500\r\n"
        "  MAC address: 02:00:5E:10:00:01\r\n"
        "Activity\r\n"
        "  Bytes sent: 1,234,567\r\n"
        "  Bytes received: 89\r\n"
        "  Frames sent: 1,000\r\n"
        "  Frames received: 0\r\n"
        "  Errors sent: 0\r\n"
        "  Errors received: 0\r\n"
        "  Discards sent: 0\r\n"
        "  Discards received: 3\r\n"
        "  Rate sent: 2.0 KB/s\r\n"
        "  Rate received: 10 B/s\r\n"
        "Addresses\r\n"
        "  IP address: 192.0.2.2/24\r\n"
        "  IP address: 2001:db8::2/64\r\n"
        "  Default gateway: 192.0.2.1\r\n"
        "  DNS server: 192.0.2.1\r\n"
        "  DHCP: No\r\n"
        "Last diagnostic run\r\n"
        "  Ended: 2027-01-02 09:05:07\r\n"
        "  Link status: Passed\r\n"
        "  DNS server: Failed: The DNS server does not answer.\r\n"
        "  Frame counters: Not run\r\n";
    EXPECT_EQ(expected, StatusReportText(facts));

    facts.run = RunReport();
    facts.rate = TrafficRate();
    std::string before = StatusReportText(facts);
    EXPECT_NE(std::string::npos, before.find("  Rate sent: Not measured\r\n"));
    EXPECT_NE(std::string::npos, before.find("Last diagnostic run\r\n  No diagnostic run was made yet.\r\n"));
}

TEST(StatusReport, JsonIsOneStrictObjectWithNumbersAsNumbers)
{
    StatusFacts facts = LabFacts();
    std::string json = StatusReportJson(facts);
    EXPECT_TRUE(StrictJson(json).Valid()) << json;
    for (const char* member : { "{\"connection\":{\"link\":\"Connected\",\"speed\":\"1.0 Gbps\","
                                "\"receiveBitsPerSecond\":1000000000,\"transmitBitsPerSecond\":1000000000,"
                                "\"type\":\"Ethernet\",\"mtu\":1500,\"macAddress\":\"02:00:5E:10:00:01\"}",
                                "\"bytesSent\":1234567", "\"discardsReceived\":3", "\"bytesPerSecondSent\":2048.0",
                                "\"ipAddresses\":[\"192.0.2.2/24\",\"2001:db8::2/64\"]", "\"dhcpEnabled\":false",
                                "\"dhcpServer\":null", "\"automaticPrivateOnly\":false", "\"lastRun\":null}" })
        EXPECT_NE(std::string::npos, json.find(member)) << member << " in " << json;

    // Texts are escaped; a run gives its tests.
    facts.status.mac.clear();
    facts.status.mtu = 0;
    facts.rate = TrafficRate();
    facts.run.made = true;
    facts.run.ended = Time(2027, 1, 2, 9, 5, 7);
    facts.run.steps = { { "Link \"status\"", StepOutcome::Failed, "Down\\\r\n\x01" },
                        { "IP address", StepOutcome::NotRun, "" } };
    json = StatusReportJson(facts);
    EXPECT_TRUE(StrictJson(json).Valid()) << json;
    for (const char* member : { "\"mtu\":null", "\"macAddress\":null", "\"bytesPerSecondSent\":null",
                                "\"lastRun\":{\"ended\":\"2027-01-02T09:05:07\",\"tests\":[{\"name\":\"Link \\\"status\\\"\","
                                "\"outcome\":\"failed\",\"advice\":\"Down\\\\\\u000d\\u000a\\u0001\"},"
                                "{\"name\":\"IP address\",\"outcome\":\"notRun\",\"advice\":null}]}" })
        EXPECT_NE(std::string::npos, json.find(member)) << member << " in " << json;
    EXPECT_FALSE(StrictJson("{\"a\":1,}").Valid());
    EXPECT_FALSE(StrictJson("{\"a\":01}").Valid());
}

TEST(StatusRecords, ARunIsRecordedTestByTestAndEndsAtItsFirstFailure)
{
    const std::vector<NicTest> plan = { NicTest::Link, NicTest::Address, NicTest::Gateway, NicTest::DnsServer,
                                        NicTest::Counters, NicTest::Echo };
    using O = StepOutcome;
    struct Case {
        const char* what;
        std::vector<std::pair<int, UINT>> answers;   // test, result
        std::vector<O> expected;
    } cases[] = {
        { "every test passes", { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 0 } },
          { O::Passed, O::Passed, O::Passed, O::Passed, O::Passed, O::Passed } },
        { "the DNS server fails", { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 2212 } },
          { O::Passed, O::Passed, O::Passed, O::Failed, O::NotRun, O::NotRun } },
        { "the link fails", { { 0, 2201 } }, { O::Failed, O::NotRun, O::NotRun, O::NotRun, O::NotRun, O::NotRun } },
        { "a second run replaces the first", { { 0, 0 }, { 1, 0 }, { 2, 2210 }, { 0, 2201 } },
          { O::Failed, O::NotRun, O::NotRun, O::NotRun, O::NotRun, O::NotRun } },
        { "a run begun past test 0 after an earlier one", { { 0, 0 }, { 1, 0 }, { 1, 2202 } },
          { O::NotRun, O::Failed, O::NotRun, O::NotRun, O::NotRun, O::NotRun } },
        { "a test past the plan is not recorded", { { 0, 0 }, { 6, 0 }, { -1, 0 } },
          { O::Passed, O::NotRun, O::NotRun, O::NotRun, O::NotRun, O::NotRun } },
    };
    for (const Case& c : cases) {
        CStatusRecords records;
        WORD second = 0;
        for (const auto& answer : c.answers)
            records.RecordTest(3, plan, answer.first, answer.second, Time(2027, 1, 2, 9, 0, ++second));
        LastRun run = records.GetLastRun(3);
        ASSERT_TRUE(run.made) << c.what;
        std::vector<O> outcomes;
        for (const RunStep& step : run.steps)
            outcomes.push_back(step.outcome);
        EXPECT_EQ(c.expected, outcomes) << c.what;
        for (size_t i = 0; i < run.steps.size(); ++i) {
            EXPECT_EQ(plan[i], run.steps[i].test) << c.what;
            EXPECT_EQ(run.steps[i].outcome == O::Failed, run.steps[i].failureId != 0) << c.what;
        }
        // Ended at the last test it recorded.
        EXPECT_EQ(c.answers.size() - (std::string(c.what).find("past the plan") != std::string::npos ? 2 : 0),
                  run.ended.wSecond) << c.what;
        EXPECT_FALSE(records.GetLastRun(2).made) << "another adapter, " << c.what;
    }
}

TEST(StatusRecords, RatesFromTwoMeasurements)
{
    CStatusRecords records;
    TrafficCounters counters;
    counters.bytesSent = 1000;
    counters.bytesReceived = 5000;
    EXPECT_FALSE(records.Measure(0, counters, 10000).measured);
    counters.bytesSent += 4000;
    counters.bytesReceived += 1000;
    TrafficRate rate = records.Measure(0, counters, 12000);
    ASSERT_TRUE(rate.measured);
    EXPECT_DOUBLE_EQ(2000, rate.sentPerSecond);
    EXPECT_DOUBLE_EQ(500, rate.receivedPerSecond);
    EXPECT_TRUE(records.LastRate(0).measured);
    EXPECT_TRUE(records.MeasuredSince(0, 12500, 1000));
    EXPECT_FALSE(records.MeasuredSince(0, 13000, 1000));
    // Counters that went back (the adapter was reset) give no rate.
    counters.bytesSent = 10;
    EXPECT_FALSE(records.Measure(0, counters, 14000).measured);
    EXPECT_FALSE(records.LastRate(1).measured);
}

TEST(StatusGraph, TheScaleIsARoundRateAboveTheHighestShown)
{
    struct Case {
        double peak;
        double top;
    } cases[] = {
        { 0, 1024 }, { 1000, 1024 }, { 1025, 2048 }, { 3000, 5120 }, { 100 * 1024, 100 * 1024 },
        { 600 * 1024, 1024 * 1024 }, { 3.0 * 1024 * 1024, 5.0 * 1024 * 1024 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.top, RoundScaleTop(c.peak)) << c.peak;

    CRateHistory history;
    for (ULONG64 at = 0; at <= 120000; at += 2000)
        history.Add({ at, at == 10000 ? 900000.0 : 10.0, 20.0 });
    // The peak fell out of the last minute; one point before it stays for the left edge.
    EXPECT_EQ(1024, history.ScaleTop(120000));
    EXPECT_EQ(32u, history.Points().size());
    EXPECT_LE(history.Points()[1].atMs, 120000 - GRAPH_SPAN_MS + 2000);
}

TEST(ReportFile, TheProposedNameHoldsTheAdapterAndTheMinute)
{
    EXPECT_EQ(L"kr220dia-report-kr220c0-20270102-0905.txt", ProposedReportName(L"kr220c0", Time(2027, 1, 2, 9, 5, 7)));
    EXPECT_EQ(L"kr220dia-report-Local-Area-Connection-2-20271231-2359.txt",
              ProposedReportName(L"Local Area Connection: 2", Time(2027, 12, 31, 23, 59, 59)));
    EXPECT_EQ(L"kr220dia-report-a-b-c-20270102-0905.txt", ProposedReportName(L"a\\/b?*c", Time(2027, 1, 2, 9, 5, 0)));
}
