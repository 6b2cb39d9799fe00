// OK's apply: the stored rules, the driver parameter values in the CoS key
// and in every adapter key of the driver family, and the commands the
// stand-in driver received.
#include "CosFixture.h"
#include "ImportHook.h"
#include <algorithm>
#include <cstring>

namespace {

// Adapter keys of the platform this test program runs on: two of the driver
// family and one of another driver, removed again afterwards.
class AdapterKeys {
public:
    // What marks a key as the family's depends on the platform. Old NT goes by the service name
    // with a number after it, so zrl58xx1 and zrl58xx2 take the values in their Parameters subkey
    // and plain zrl58xx does not. Elsewhere the InfSection value decides, and the number of the
    // key says nothing.
    AdapterKeys()
    {
        CosPlatform platform = CosPlatform::Current();
        if (platform.IsOldNt()) {
            const std::string services = "SYSTEM\\CurrentControlSet\\Services\\";
            m_created = { services + "zrl58xx", services + "zrl58xx1", services + "zrl58xx2", services + "other58xx1" };
            m_family = { services + "zrl58xx1\\Parameters", services + "zrl58xx2\\Parameters" };
            m_other = services + "zrl58xx\\Parameters";
            for (const std::string& key : m_created)
                SetDwordAt(key + "\\Parameters", "Marker", 1);
        } else {
            std::string net = platform.platformId == VER_PLATFORM_WIN32_WINDOWS
                                  ? "SYSTEM\\CurrentControlSet\\Services\\Class\\Net\\"
                                  : "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\";
            m_created = { net + "9901", net + "9902", net + "9903" };
            SetStringAt(m_created[0], "InfSection", "ZRL58XX");
            SetStringAt(m_created[1], "InfSection", "OTHER58XX");
            SetStringAt(m_created[2], "InfSection", "ZRL58XX.ndi");
            // The third key belongs to the family too: its section name "ZRL58XX.ndi" carries a
            // suffix after the driver's name, so a test for the bare name alone would miss it.
            m_family = { m_created[0], m_created[2] };
            m_other = m_created[1];
        }
    }
    ~AdapterKeys()
    {
        // RegDeleteKeyA cannot remove a key that still has subkeys, and the service keys have
        // Parameters below them, so the tree goes first.
        for (const std::string& key : m_created)
            RegDeleteTreeA(HKEY_LOCAL_MACHINE, key.c_str()), RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    }
    // The CoS key and the family's adapter keys: every key that takes the values.
    std::vector<std::string> Receivers() const
    {
        // The CoS key comes first; a test below drops the first element to be left with the
        // adapter keys alone.
        std::vector<std::string> keys = { COS_KEY_PATH };
        keys.insert(keys.end(), m_family.begin(), m_family.end());
        return keys;
    }
    const std::string& Other() const { return m_other; }

private:
    std::vector<std::string> m_created;
    std::vector<std::string> m_family;
    std::string m_other;
};

// A value as this platform writes numbers.
RegValue Number(int value)
{
    // The type is part of the comparison: 80 is expected as a REG_DWORD on old NT and as the
    // string "80" elsewhere, and the right number under the other type counts as a difference.
    return { CosPlatform::Current().IsOldNt() ? static_cast<DWORD>(REG_DWORD) : static_cast<DWORD>(REG_SZ),
             std::to_string(value) };
}

// Every test here starts with the page shown, the state in which rules are stored and sent; tests
// of the other state switch it off themselves. The adapter keys are made anew for each test, since
// the framework builds a new fixture object each time.
class ApplyPrioritiesTest : public CosFixture {
protected:
    void SetUp() override { m_rules.SetPageShown(true); }
    AdapterKeys m_adapters;
};

} // namespace

// Follows one apply through its three outputs: parameter values in each receiving key, one subkey
// per rule, and the driver's commands. New rules are linked at the head of the list, but entries
// are made oldest first, so ALL-UDP leads the driver's table.
TEST_F(ApplyPrioritiesTest, RulesReachTheStoreEveryParameterKeyAndTheDriver)
{
    // Head first: G, NETBIOS (off), ALL-UDP (on).
    m_rules.LinkNewPriority(Rule("ALL-UDP", COS_PROTO_UDP, 0, 65535, 0, 1));
    m_rules.LinkNewPriority(Rule("NETBIOS", COS_PROTO_TCP, 137, 139, 0, 0));
    m_rules.LinkNewPriority(Rule("G", COS_PROTO_TCP | COS_PROTO_UDP, 600, 610, 5, 1));

    ApplyPriorities(m_rules);

    // The switched-off NETBIOS leaves no values here, and G, though it names both protocols, is
    // expected only as a TCP entry. Each protocol counts from 00 on its own.
    std::map<std::string, RegValue> expected = {
        { "COSUDPStart00", Number(0) }, { "COSUDPEnd00", Number(65535) }, { "COSUDPPriority00", Number(0) },
        { "COSTCPStart00", Number(600) }, { "COSTCPEnd00", Number(610) }, { "COSTCPPriority00", Number(5) },
        { "COSEnabled", Number(1) },
    };
    for (const std::string& key : m_adapters.Receivers())
        EXPECT_EQ(expected, ReadValues(key, "COS")) << key;
    // The key of the other kind must stay without COS values, or the apply would be writing into
    // settings of a different driver.
    EXPECT_TRUE(ReadValues(m_adapters.Other(), "COS").empty());

    // Every rule is stored, also the switched-off one.
    std::vector<std::string> stored = ReadSubkeys(COS_KEY_PATH);
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ((std::vector<std::string> { "ALL-UDP", "G", "NETBIOS" }), stored);
    // A rule's own values are REG_DWORD whatever the platform, unlike the driver parameters, so
    // Number() would be wrong here.
    EXPECT_EQ((RegValue { REG_DWORD, "0" }), ReadValues(std::string(COS_KEY_PATH) + "\\NETBIOS")["Enabled"]);

    // The order matters: prioritisation goes off before the table is replaced and on again only
    // after the table was accepted, so the driver does not run on a half-changed setup.
    EXPECT_EQ((std::vector<std::string> { "SET_ENABLED 0: accepted",
                                          "SET_TABLE 2 entries {UDP 0-65535 priority 0} {TCP 600-610 priority 5}: accepted",
                                          "SET_ENABLED 1: accepted" }),
              DriverLogLines());
    // A row reads protocol, first port, last port, priority, with 1 for TCP and 2 for UDP; "end"
    // is the terminating record.
    EXPECT_EQ((std::vector<std::string> { "2 0 65535 0", "1 600 610 5", "end" }), DriverTable());
    EXPECT_EQ(1, DriverEnabled());
    // The rules stay as the page shows them, for a later OK.
    std::vector<std::string> names;
    for (PriorityEntry* entry = m_rules.Entries(); entry; entry = entry->next)
        names.push_back(entry->name);
    EXPECT_EQ((std::vector<std::string> { "G", "NETBIOS", "ALL-UDP" }), names);
}

// Seeds each receiving key with leftovers, then compares the whole contents of the key, so a value
// that should have gone shows up as well as one that is wrong.
TEST_F(ApplyPrioritiesTest, OldParameterValuesGoAndCountersRunPerProtocol)
{
    for (const std::string& key : m_adapters.Receivers()) {
        SetStringAt(key, "COSIPXStart00", "1");
        SetStringAt(key, "COSUDPPriority03", "2");
        // The name is matched anywhere, not just at its start: COSTCP in the middle is enough for
        // this value to be removed.
        SetStringAt(key, "MyCOSTCPNote", "gone too");
        // No rule below reaches counter 07, so this one can only vanish by being deleted, not by
        // being overwritten.
        SetStringAt(key, "COSTCPStart07", "9");
        // The name test is case-sensitive (the registry's names are not).
        SetStringAt(key, "cosTCPStart42", "other case: kept");
        SetDwordAt(key, "COSEnabled", 7);
        // The right number under the wrong type is written again.
        if (!CosPlatform::Current().IsOldNt())
            SetDwordAt(key, "COSTCPStart00", 80);
        SetStringAt(key, "DriverOwn", "kept");
    }
    m_rules.LinkNewPriority(Rule("web", COS_PROTO_TCP, 80, 80, 3, 1));
    m_rules.LinkNewPriority(Rule("dns", COS_PROTO_UDP, 53, 53, 6, 1));
    m_rules.LinkNewPriority(Rule("mail", COS_PROTO_TCP, 25, 25, 1, 1));
    // This is the switch for prioritisation as a whole; the three rules stay switched on and still
    // make entries.
    m_rules.SetEnabled(0);

    ApplyPriorities(m_rules);

    for (const std::string& key : m_adapters.Receivers()) {
        std::map<std::string, RegValue> values = ReadValues(key);
        // What the keys hold besides: the stored switch, the adapters' own values.
        for (const char* other : { "PriorityEnabled", "InfSection", "Marker" })
            values.erase(other);
        // Oldest first, web takes TCP 00, dns takes UDP 00 and mail takes TCP 01. The driver's
        // table below keeps the same order but mixes the protocols: web, dns, mail.
        EXPECT_EQ((std::map<std::string, RegValue> {
                      { "COSTCPStart00", Number(80) }, { "COSTCPEnd00", Number(80) }, { "COSTCPPriority00", Number(3) },
                      { "COSUDPStart00", Number(53) }, { "COSUDPEnd00", Number(53) }, { "COSUDPPriority00", Number(6) },
                      { "COSTCPStart01", Number(25) }, { "COSTCPEnd01", Number(25) }, { "COSTCPPriority01", Number(1) },
                      { "COSEnabled", Number(0) },
                      { "cosTCPStart42", { REG_SZ, "other case: kept" } },
                      { "DriverOwn", { REG_SZ, "kept" } },
                  }),
                  values)
            << key;
    }
    // Switched off as a whole: the driver still gets the table, then 0.
    EXPECT_EQ((std::vector<std::string> { "SET_ENABLED 0: accepted",
                                          "SET_TABLE 3 entries {TCP 80-80 priority 3} {UDP 53-53 priority 6} {TCP 25-25 priority 1}: accepted",
                                          "SET_ENABLED 0: accepted" }),
              DriverLogLines());
}

// With the page hidden the registry is left alone and the driver gets an empty table and the
// switch on, without the "off" command that comes first when the page is shown.
TEST_F(ApplyPrioritiesTest, WithoutThePageOnlyTheEmptyTableAndOnReachTheDriver)
{
    m_rules.SetPageShown(false);
    // Removed beforehand, so that finding no key afterwards proves the apply did not create one.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, COS_KEY_PATH);
    ApplyPriorities(m_rules);
    EXPECT_EQ((std::vector<std::string> { "SET_TABLE 0 entries: accepted", "SET_ENABLED 1: accepted" }), DriverLogLines());
    EXPECT_EQ((std::vector<std::string> { "end" }), DriverTable());
    HKEY key;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, COS_KEY_PATH, 0, KEY_READ, &key)) << "no key is touched";
    for (const std::string& adapter : m_adapters.Receivers())
        EXPECT_TRUE(ReadValues(adapter, "COS").empty()) << adapter;
}

// The registry has no limit on entries but the driver's table holds 255. Rule n covers ports 10n
// to 10n+1, so the ranges never meet and each rule makes an entry of its own that can be told by
// its start.
TEST_F(ApplyPrioritiesTest, MoreThan255EntriesAreAllWrittenAndTheFirst255Sent)
{
    for (uint32_t port = 1; port <= 300; ++port) {
        std::string name = "r" + std::to_string(port);
        m_rules.LinkNewPriority(Rule(name.c_str(), COS_PROTO_TCP, port * 10, port * 10 + 1, static_cast<int32_t>(port % 8), 1));
    }
    ApplyPriorities(m_rules);

    std::map<std::string, RegValue> values = ReadValues(COS_KEY_PATH, "COSTCPStart");
    EXPECT_EQ(300u, values.size());
    // Oldest rule first: rule 1 is entry 00, rule 300 is entry 299.
    EXPECT_EQ(Number(10), values["COSTCPStart00"]);
    // The counter has at least two digits and grows when needed: rule 100 is entry 99 with start
    // 1000, and rule 101 is entry 100 with start 1010.
    EXPECT_EQ(Number(1000), values["COSTCPStart99"]);
    EXPECT_EQ(Number(1010), values["COSTCPStart100"]);
    EXPECT_EQ(Number(3000), values["COSTCPStart299"]);
    EXPECT_EQ(300u, ReadSubkeys(COS_KEY_PATH).size());

    std::vector<std::string> table = DriverTable();
    // 255 entries and the terminator. The last one sent is rule 255, with start 2550 and priority
    // 255 % 8 = 7; rules 256 to 300 are the newest and are the ones dropped.
    ASSERT_EQ(256u, table.size());
    EXPECT_EQ("1 10 11 1", table[0]);
    EXPECT_EQ("1 2550 2551 7", table[254]);
    EXPECT_EQ("end", table[255]);
}

TEST_F(ApplyPrioritiesTest, WithoutTheDriverLibraryTheRestStillRuns)
{
    std::string library = TestFolder() + "kr220ctl.dll";
    std::string aside = TestFolder() + "kr220ctl.aside";
    ASSERT_TRUE(MoveFileA(library.c_str(), aside.c_str()));
    m_rules.LinkNewPriority(Rule("web", COS_PROTO_TCP, 80, 80, 3, 1));
    CosFailures failures = ApplyPriorities(m_rules);
    // Put back before the first check, because a failing ASSERT leaves the test at once and later
    // tests would then find no library.
    MoveFileA(aside.c_str(), library.c_str());
    // Told, since the driver does not have the rules; the rest ran.
    ASSERT_EQ(1u, failures.steps.size());
    EXPECT_EQ("load the driver's control library kr220ctl.dll", failures.steps[0].what);

    // The registry part does not depend on the library, so the values are there although no
    // command reached the driver.
    EXPECT_EQ(Number(80), ReadValues(COS_KEY_PATH)["COSTCPStart00"]);
    EXPECT_TRUE(DriverLogLines().empty());
}

TEST_F(ApplyPrioritiesTest, ADriverThatRefusesTheTableIsLeftOffAndOkSaysSo)
{
    m_rules.LinkNewPriority(Rule("web", COS_PROTO_TCP, 80, 80, 3, 1));
    for (int showPriority : { 1, 0 }) {
        SCOPED_TRACE(showPriority ? "with the page" : "without the page");
        m_rules.SetPageShown(showPriority != 0);
        // Starts the log afresh for each round, so that its last line comes from this round.
        DeleteFileA(m_logFile.c_str());
        SetEnvironmentVariableA("KR220CTL_REFUSE", "SET_TABLE");
        CosFailures failures = ApplyPriorities(m_rules);
        // A null value removes the variable, so later applies are not refused.
        SetEnvironmentVariableA("KR220CTL_REFUSE", nullptr);

        EXPECT_TRUE(failures.tableRefused);
        ASSERT_EQ(1u, failures.steps.size());
        EXPECT_EQ(static_cast<DWORD>(ERROR_GEN_FAILURE), failures.steps[0].error);
        std::vector<std::string> log = DriverLogLines();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ("SET_ENABLED 0: accepted", log.back()) << "prioritisation stays off";
        EXPECT_EQ(0, DriverEnabled());
        std::string text = DescribeCosFailures(failures);
        EXPECT_NE(std::string::npos, text.find("Could not give the priority rules to the driver: ")) << text;
        EXPECT_NE(std::string::npos, text.find("prioritisation was left off")) << text;
    }
    // The switch refused as well: both are told.
    m_rules.SetPageShown(true);
    // Now the table is accepted but both uses of the switch fail, the one before the table and the
    // one after it; hence two steps and no refused table.
    SetEnvironmentVariableA("KR220CTL_REFUSE", "SET_ENABLED");
    CosFailures failures = ApplyPriorities(m_rules);
    SetEnvironmentVariableA("KR220CTL_REFUSE", nullptr);
    EXPECT_FALSE(failures.tableRefused);
    ASSERT_EQ(2u, failures.steps.size());
    EXPECT_EQ("switch prioritisation off in the driver", failures.steps[0].what);
    EXPECT_EQ("switch prioritisation on in the driver", failures.steps[1].what);
}

// Windows refuses a lasting subkey under a volatile key but still takes values in that key. So
// storing the rules, one subkey each, fails, while writing the driver parameters into the same key
// works.
TEST_F(ApplyPrioritiesTest, ARegistryThatRefusesWritesIsToldStepByStep)
{
    ASSERT_TRUE(MakeVolatileCosKey());
    m_rules.LoadPriorities();
    m_rules.LinkNewPriority(Rule("web", COS_PROTO_TCP, 80, 80, 3, 1));

    CosFailures failures = ApplyPriorities(m_rules);
    std::vector<std::string> what;
    for (const CosFailure& failure : failures.steps) {
        what.push_back(failure.what);
        EXPECT_EQ(static_cast<DWORD>(ERROR_CHILD_MUST_BE_VOLATILE), failure.error) << failure.what;
    }
    // One failure for each rule, newest first as in the list: web was added in front of the two
    // rules that LoadPriorities brought. The first failure does not stop the others from being
    // tried.
    EXPECT_EQ((std::vector<std::string> { "store the rule \"web\"", "store the rule \"NETBIOS\"",
                                          "store the rule \"ALL-UDP\"" }),
              what);
    EXPECT_FALSE(failures.tableRefused);
    EXPECT_TRUE(ReadSubkeys(COS_KEY_PATH).empty());
    // The rest still ran: the parameter values and the driver.
    EXPECT_EQ(Number(80), ReadValues(COS_KEY_PATH)["COSTCPStart00"]);
    EXPECT_EQ(1, DriverEnabled());
    // The rules stay for another OK.
    EXPECT_TRUE(HasRuleNamed(m_rules, "web"));
}

// Each OK loads the driver's control library and unloads it again, while the
// program (or the Control Panel host of the applet) lives on: nothing of it
// may stay behind.
TEST_F(ApplyPrioritiesTest, RepeatedOksLeaveNoHandlesBehind)
{
    m_rules.LoadPriorities();
    m_rules.LinkNewPriority(Rule("web", COS_PROTO_TCP, 80, 80, 3, 1));
    // Two applies run before the count, so that handles opened once and then kept by the process
    // are not taken for a leak.
    ApplyPriorities(m_rules);
    ApplyPriorities(m_rules);
    long before = OpenHandleCount();
    const int OKS = 5;
    // One handle left behind by each apply would raise the count by five, and the comparison
    // allows no difference.
    for (int i = 0; i < OKS; ++i)
        EXPECT_TRUE(ApplyPriorities(m_rules).Empty());
    EXPECT_EQ(before, OpenHandleCount()) << "after " << OKS << " OKs";
}

// Builds the failures by hand, without registry or driver, and checks the text made from them.
// Each case lists what the text must contain and what it must not, because the two sentences on
// what was stored exclude each other and neither fits when nothing was stored.
TEST(CosFailuresTest, TheMessageNamesEachStepWithTheSystemsReason)
{
    const char* const STORED = "The rules and the prioritisation switch are stored as you see them; Cancel does not undo that.";
    const char* const PARTLY_STORED = "What is not listed above is stored as you see it; Cancel does not undo that.";
    struct Case {
        const char* what;
        DWORD error;
        bool tableRefused;
        CosFailures::Stored stored;
        std::vector<const char*> expected;
        std::vector<const char*> absent;
    } cases[] = {
        { "store the rule \"web\"", ERROR_ACCESS_DENIED, false, CosFailures::Stored::Partly,
          { "- Could not store the rule \"web\": ", "Administrator rights are needed", "Press OK to try again",
            PARTLY_STORED },
          { "left off", STORED } },
        { "give the priority rules to the driver", ERROR_GEN_FAILURE, true, CosFailures::Stored::Everything,
          { "- Could not give the priority rules to the driver: ", "prioritisation was left off", STORED },
          { "Administrator", PARTLY_STORED } },
        { "open the key HKEY_LOCAL_MACHINE\\SOFTWARE\\Dravanta\\CoS", ERROR_ACCESS_DENIED, false,
          CosFailures::Stored::Nothing, { "Administrator rights are needed" }, { STORED, PARTLY_STORED } },
    };
    for (const Case& c : cases) {
        CosFailures failures;
        failures.Add(c.what, c.error);
        failures.tableRefused = c.tableRefused;
        failures.stored = c.stored;
        std::string text = DescribeCosFailures(failures);
        // The expected reason is asked from Windows itself, so the test does not depend on the
        // system's language. System messages end in a line break, so only the part before it is
        // looked for.
        char reason[256] = "";
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, c.error, 0, reason,
                       sizeof reason, nullptr);
        std::string firstLine = std::string(reason).substr(0, std::string(reason).find_first_of("\r\n"));
        EXPECT_NE(std::string::npos, text.find(firstLine)) << text;
        for (const char* part : c.expected)
            EXPECT_NE(std::string::npos, text.find(part)) << part << "\n" << text;
        for (const char* part : c.absent)
            EXPECT_EQ(std::string::npos, text.find(part)) << part << "\n" << text;
    }
}

TEST(CosFailuresTest, AFailedOkAlsoTellsOfEntriesTheDriversTableCouldNotHold)
{
    const char* const CUT = "The driver's table holds 255 entries: only 255 of the 300 entries that the "
                            "switched-on rules make were given to it.";
    // Both rounds gave 255 entries to the driver. With 255 made nothing was cut and the sentence
    // must be absent; with 300 it must appear next to the failed step.
    for (size_t ruleEntries : { size_t(255), size_t(300) }) {
        CosFailures failures;
        failures.Add("store the rule \"web\"", ERROR_ACCESS_DENIED);
        failures.ruleEntries = ruleEntries;
        failures.givenEntries = 255;
        std::string text = DescribeCosFailures(failures);
        EXPECT_EQ(ruleEntries > 255, text.find(CUT) != std::string::npos) << text;
    }
}

TEST(DriverControlTest, TheStandInRefusesWhatTheDriverCannotTake)
{
    HMODULE library = LoadLibraryA((TestFolder() + "kr220ctl.dll").c_str());
    ASSERT_NE(nullptr, library);
    auto command = ProcAddress<LumControlIfCmdProc>(library, "LumControlIfCmd");
    ASSERT_NE(nullptr, command);

    // A record is four 32-bit numbers, 16 bytes. Length 32 therefore covers one entry and the
    // terminator, 16 stops before the terminator, 48 runs one record past it, and 40 ends in the
    // middle of a record.
    CosTableRecord table[3] = { { 1, 10, 20, 3 }, { COS_TABLE_END, 0, 0, 0 }, { 2, 1, 1, 1 } };
    int32_t on = 1, two = 2;
    struct Case {
        const char* what;
        int32_t adapter, code;
        void* buffer;
        uint32_t length;
        int expected;
    } cases[] = {
        { "a whole table", -1, COS_CMD_SET_TABLE, table, 32, 0 },
        { "a table cut before its terminator", -1, COS_CMD_SET_TABLE, table, 16, ERROR_INVALID_DATA },
        { "a terminator not at the end", -1, COS_CMD_SET_TABLE, table, 48, ERROR_INVALID_DATA },
        { "a length not of whole records", -1, COS_CMD_SET_TABLE, table, 40, ERROR_INVALID_PARAMETER },
        { "an empty table buffer", -1, COS_CMD_SET_TABLE, table, 0, ERROR_INVALID_PARAMETER },
        { "the switch", -1, COS_CMD_SET_ENABLED, &on, 4, 0 },
        { "the switch in 8 bytes", -1, COS_CMD_SET_ENABLED, &on, 8, ERROR_INVALID_PARAMETER },
        { "a switch of 2", -1, COS_CMD_SET_ENABLED, &two, 4, ERROR_INVALID_DATA },
        { "another adapter argument", 0, COS_CMD_SET_ENABLED, &on, 4, ERROR_INVALID_PARAMETER },
        { "an unknown command", -1, 12345, &on, 4, ERROR_INVALID_FUNCTION },
        { "no buffer", -1, COS_CMD_SET_ENABLED, nullptr, 4, ERROR_INVALID_PARAMETER },
    };
    for (const Case& c : cases) {
        // The command takes the address of the length, so it gets a copy and the table of cases
        // stays as written.
        uint32_t length = c.length;
        EXPECT_EQ(c.expected, command(c.adapter, c.code, c.buffer, &length, 2, 0)) << c.what;
    }
    FreeLibrary(library);
    // This test has no fixture to tidy up after it, so it removes the key itself.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\kr220ctl");
}

// A stamp saves rewriting keys that already hold the values, but it must not hide changes made
// from outside. The test goes through three situations: keys changed between two applies, nothing
// changed, and a stamp that cannot be read.
TEST_F(ApplyPrioritiesTest, AnAdapterKeyChangedSinceTheLastOkIsWrittenAgain)
{
    m_rules.LinkNewPriority(Rule("web", COS_PROTO_TCP, 80, 80, 3, 1));
    std::map<std::string, RegValue> expected = {
        { "COSTCPStart00", Number(80) }, { "COSTCPEnd00", Number(80) }, { "COSTCPPriority00", Number(3) },
        { "COSEnabled", Number(1) },
    };
    std::vector<std::string> adapters = m_adapters.Receivers();
    adapters.erase(adapters.begin());   // the CoS key
    ASSERT_EQ(2u, adapters.size());

    EXPECT_TRUE(ApplyPriorities(m_rules).Empty());
    // Someone else changes one key and empties another between two OKs.
    SetStringAt(adapters[0], "COSTCPStart00", "999");
    // The loop runs over a copy of the values, so deleting them from the registry does not disturb
    // it.
    for (const auto& [name, value] : ReadValues(adapters[1], "COS")) {
        HKEY key;
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, adapters[1].c_str(), 0, KEY_ALL_ACCESS, &key);
        RegDeleteValueA(key, name.c_str());
        RegCloseKey(key);
    }
    EXPECT_TRUE(ApplyPriorities(m_rules).Empty());
    for (const std::string& key : m_adapters.Receivers())
        EXPECT_EQ(expected, ReadValues(key, "COS")) << key;

    // An OK with the same rules leaves the keys as they are.
    ULONGLONG first = LastWriteTime(adapters[0]), second = LastWriteTime(adapters[1]), cos = LastWriteTime(COS_KEY_PATH);
    // Writing a value renews a key's last write time even when the data is the same. The pause
    // makes such a write show as a later time instead of falling into the same clock step.
    Sleep(50);
    EXPECT_TRUE(ApplyPriorities(m_rules).Empty());
    EXPECT_EQ(first, LastWriteTime(adapters[0]));
    EXPECT_EQ(second, LastWriteTime(adapters[1]));
    EXPECT_EQ(cos, LastWriteTime(COS_KEY_PATH));

    // Damaged stamps only cost a full comparison; other rules are written.
    SetStringAt("SOFTWARE\\" + ProgramBaseName(), "ParameterStamps", "not a stamp");
    // A new rule gives the apply something to write, so the check below shows that it got past the
    // damaged stamps.
    m_rules.LinkNewPriority(Rule("dns", COS_PROTO_UDP, 53, 53, 6, 1));
    EXPECT_TRUE(ApplyPriorities(m_rules).Empty());
    for (const std::string& key : m_adapters.Receivers())
        EXPECT_EQ(Number(53), ReadValues(key, "COS")["COSUDPStart00"]) << key;
}

namespace {

// The registry's value writes as this program makes them, with one value
// name refused after its key was opened.
decltype(&RegSetValueExA) g_systemSetValue;
// Null refuses nothing, so the replacement below then passes each call on.
const char* g_refusedValue = nullptr;

// Takes the place of RegSetValueExA. A key's default value may be written with a null name, so the
// name is tested before it is compared.
LONG WINAPI SetValueRefusingOne(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    if (g_refusedValue && name && strcmp(name, g_refusedValue) == 0)
        return ERROR_ACCESS_DENIED;
    return g_systemSetValue(key, name, reserved, type, data, size);
}

} // namespace

// Here the key opens normally and one value in it fails, which must still be reported. It must
// also keep the key from being stamped as up to date, or the next apply would skip the value for
// good.
TEST_F(ApplyPrioritiesTest, AParameterValueTheRegistryRefusesIsReportedAndWrittenByTheNextOk)
{
    m_rules.LoadPriorities();
    m_rules.LinkNewPriority(Rule("web", COS_PROTO_TCP, 80, 80, 3, 1));
    m_rules.SetPageShown(true);
    // The returned address is the function that was in use before; the replacement forwards to it,
    // and it is put back after the apply. It has to be stored before the first registry write.
    g_systemSetValue = RedirectImport("RegSetValueExA", &SetValueRefusingOne);
    g_refusedValue = "COSTCPStart00";
    CosFailures failures = ApplyPriorities(m_rules);
    g_refusedValue = nullptr;
    RedirectImport("RegSetValueExA", g_systemSetValue);

    // Every key of driver parameters refused the value; the CoS key is the first of them.
    ASSERT_FALSE(failures.steps.empty());
    EXPECT_EQ(std::string("write the driver parameters into HKEY_LOCAL_MACHINE\\") + COS_KEY_PATH,
              failures.steps[0].what);
    // The number of steps is left open, since it depends on how many adapter keys there are; each
    // one must be about driver parameters and carry the refusal's error. find() giving 0 means the
    // text starts with these words.
    for (const CosFailure& failure : failures.steps) {
        EXPECT_EQ(0u, failure.what.find("write the driver parameters into ")) << failure.what;
        EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), failure.error) << failure.what;
    }
    // The key's stamp does not claim the refused value: the next OK writes it.
    EXPECT_TRUE(ApplyPriorities(m_rules).Empty());
    EXPECT_EQ(Number(80), ReadValues(COS_KEY_PATH)["COSTCPStart00"]);
}

// The hint must come from looking at each step: here only the first was denied access, and judging
// by the last error alone would lose it.
TEST(CosFailuresTest, TheHintForAdministratorRightsStaysWhenALaterStepFailsOtherwise)
{
    CosFailures failures;
    failures.Add("store the rule \"web\"", ERROR_ACCESS_DENIED);
    failures.Add("give the priority rules to the driver", ERROR_GEN_FAILURE);
    failures.tableRefused = true;
    std::string text = DescribeCosFailures(failures);
    EXPECT_NE(std::string::npos, text.find("Administrator rights are needed")) << text;
    EXPECT_NE(std::string::npos, text.find("prioritisation was left off")) << text;
}

// Both applies run with the library moved away, so the only difference between them is whether the
// page is shown. A refused table, by contrast, is told in both states.
TEST_F(ApplyPrioritiesTest, AMissingControlLibraryIsToldWhereTheUserSawTheRules)
{
    const std::string library = TestFolder() + "kr220ctl.dll";
    const std::string away = library + ".away";
    ASSERT_TRUE(MoveFileA(library.c_str(), away.c_str()));
    m_rules.LoadPriorities();
    m_rules.LinkNewPriority(Rule("web", COS_PROTO_TCP, 80, 80, 3, 1));
    m_rules.SetPageShown(false);
    CosFailures hidden = ApplyPriorities(m_rules);   // the page is not shown: nothing to tell
    m_rules.SetPageShown(true);
    CosFailures shown = ApplyPriorities(m_rules);
    MoveFileA(away.c_str(), library.c_str());

    EXPECT_TRUE(hidden.Empty());
    ASSERT_EQ(1u, shown.steps.size());
    EXPECT_EQ("load the driver's control library kr220ctl.dll", shown.steps[0].what);
    EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), shown.steps[0].error);
    // The failed step concerns the driver alone; the registry took the rules, so the message may
    // say that everything is stored.
    EXPECT_EQ(CosFailures::Stored::Everything, shown.stored);
    EXPECT_EQ(5u, ReadValues(std::string(COS_KEY_PATH) + "\\web").size()) << "the rule is stored all the same";
}

TEST_F(ApplyPrioritiesTest, AnAdapterKeyThatRefusesWritesIsToldAndTheOthersGetTheirValues)
{
    const std::string classKey = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\";
    ScratchRegistryKey writable(classKey + "9801");
    ScratchRegistryKey refusing(classKey + "9802");
    writable.SetString("InfSection", "ZRL58XX");
    refusing.SetString("InfSection", "ZRL58XX");
    // Declared after the key it locks, so it is destroyed before it.
    ReadOnlyKey readOnly(refusing.Path());
    // Without this the key would take the writes and the test would fail for a reason of its own.
    ASSERT_TRUE(readOnly.Applied());

    m_rules.LoadPriorities();
    m_rules.LinkNewPriority(Rule("web", COS_PROTO_TCP, 80, 80, 3, 1));
    m_rules.SetPageShown(true);
    CosFailures failures = ApplyPriorities(m_rules);
    // Exactly one step: the locked key fails when it is opened, and neither the other adapter keys
    // nor the driver add a failure.
    ASSERT_EQ(1u, failures.steps.size());
    EXPECT_EQ("open the key HKEY_LOCAL_MACHINE\\" + refusing.Path(), failures.steps[0].what);
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), failures.steps[0].error);
    EXPECT_EQ(Number(80), ReadValues(writable.Path())["COSTCPStart00"]);
}
