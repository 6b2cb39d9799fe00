// The rule list as plain data: name checks, release, and the rewriting into
// the driver's form, case by case.
#include "PairwiseMerge.h"
#include "PriorityList.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A rule as a test writes it; the list is built from the oldest to the newest,
// so the last one written ends up at the head.
struct Rule {
    // The pointer is borrowed, so the string behind it has to live until BuildList has copied it
    // into an entry.
    const char* name;
    uint32_t protocol;
    uint32_t start;
    uint32_t end;
    int32_t priority;
    int32_t enabled;
};

// An entry of the list as a test expects it, head first.
struct Row {
    // An owned copy, so rows taken from a chain stay comparable after that chain is freed. The
    // enabled flag has no place here, so comparing rows says nothing about it.
    std::string name;
    uint32_t protocol;
    uint32_t start;
    uint32_t end;
    int32_t priority;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << "{" << row.name << " p" << row.protocol << " " << row.start << "-" << row.end << " prio "
               << row.priority << "}";
}

void BuildList(CPriorityRules& rules, const std::vector<Rule>& oldestFirst)
{
    rules.FreePriorities();
    for (const Rule& rule : oldestFirst) {
        PriorityEntry entry = {};
        strcpy(entry.name, rule.name);
        entry.protocol = rule.protocol;
        entry.rangeStart = rule.start;
        entry.rangeEnd = rule.end;
        entry.priority = rule.priority;
        entry.enabled = rule.enabled;
        ASSERT_NE(nullptr, rules.LinkNewPriority(entry));
    }
}

// Follows next from the given entry to the null at the end. A null list gives an empty vector, so
// a normalized result with nothing left compares equal to an empty expectation.
std::vector<Row> Rows(const PriorityEntry* list)
{
    std::vector<Row> rows;
    for (const PriorityEntry* entry = list; entry; entry = entry->next)
        rows.push_back({ entry->name, entry->protocol, entry->rangeStart, entry->rangeEnd, entry->priority });
    return rows;
}

class PriorityListTest : public ::testing::Test {
protected:
    // The member hides the free function of the same name, so the call inside needs the leading ::
    // to reach it.
    void BuildList(const std::vector<Rule>& oldestFirst) { ::BuildList(m_rules, oldestFirst); }
    std::vector<Row> ListRows() const { return Rows(m_rules.Entries()); }

    CPriorityRules m_rules;
};

const uint32_t TCP = COS_PROTO_TCP, UDP = COS_PROTO_UDP, IPX = COS_PROTO_IPX;

} // namespace

// In the driver's form each row has one protocol and stands for a switched-on rule. For example, G
// covers TCP and UDP on 600-610; its UDP half lies inside ALL-UDP's 0-65535 and disappears, so
// just its TCP half remains. When two ranges of one protocol partly overlap, the lower one gives
// the name and priority whatever their ages: 100-200 with priority 1 and 150-300 with priority 2
// become 100-300 with priority 1.
TEST_F(PriorityListTest, NormalizingGivesTheDriverFormOldestRuleFirst)
{
    struct Case {
        const char* what;
        std::vector<Rule> oldestFirst;
        std::vector<Row> expected;
    } cases[] = {
        { "a UDP rule inside ALL-UDP is absorbed; the switched-off rule is dropped",
          { { "ALL-UDP", UDP, 0, 65535, 0, 1 }, { "NETBIOS", TCP, 137, 139, 0, 0 }, { "G", TCP | UDP, 600, 610, 5, 1 } },
          { { "ALL-UDP", UDP, 0, 65535, 0 }, { "G", TCP, 600, 610, 5 } } },
        { "the same range twice: the older rule survives with its priority",
          { { "old", TCP, 100, 200, 3, 1 }, { "new", TCP, 100, 200, 6, 1 } },
          { { "old", TCP, 100, 200, 3 } } },
        { "overlapping ranges, the lower one older: merged into it",
          { { "low", TCP, 100, 200, 1, 1 }, { "high", TCP, 150, 300, 2, 1 } },
          { { "low", TCP, 100, 300, 1 } } },
        { "overlapping ranges, the lower one newer: merged into it",
          { { "high", TCP, 150, 300, 2, 1 }, { "low", TCP, 100, 200, 1, 1 } },
          { { "low", TCP, 100, 300, 1 } } },
        { "ranges that touch at one port, the lower one older: merged into it",
          { { "low", TCP, 100, 200, 1, 1 }, { "high", TCP, 200, 300, 2, 1 } },
          { { "low", TCP, 100, 300, 1 } } },
        { "ranges that touch at one port, the lower one newer: merged into it",
          { { "high", TCP, 200, 300, 2, 1 }, { "low", TCP, 100, 200, 1, 1 } },
          { { "low", TCP, 100, 300, 1 } } },
        { "ranges side by side that share no port are both kept",
          { { "low", TCP, 100, 199, 1, 1 }, { "high", TCP, 200, 300, 2, 1 } },
          { { "low", TCP, 100, 199, 1 }, { "high", TCP, 200, 300, 2 } } },
        { "a one-port rule on the last port of NETBIOS is absorbed",
          { { "NETBIOS", TCP, 137, 139, 0, 1 }, { "p139", TCP, 139, 139, 6, 1 } },
          { { "NETBIOS", TCP, 137, 139, 0 } } },
        { "a one-port rule on the first port of NETBIOS is absorbed",
          { { "NETBIOS", TCP, 137, 139, 0, 1 }, { "p137", TCP, 137, 137, 6, 1 } },
          { { "NETBIOS", TCP, 137, 139, 0 } } },
        { "a one-port rule just past NETBIOS is kept",
          { { "NETBIOS", TCP, 137, 139, 0, 1 }, { "p140", TCP, 140, 140, 6, 1 } },
          { { "NETBIOS", TCP, 137, 139, 0 }, { "p140", TCP, 140, 140, 6 } } },
        { "overlapping ranges of different protocols are both kept",
          { { "t", TCP, 100, 200, 1, 1 }, { "u", UDP, 150, 300, 2, 1 } },
          { { "t", TCP, 100, 200, 1 }, { "u", UDP, 150, 300, 2 } } },
        { "a rule without a protocol is dropped",
          { { "none", 0, 1, 2, 1, 1 }, { "t", TCP, 5, 5, 4, 1 } },
          { { "t", TCP, 5, 5, 4 } } },
        { "bits beyond the three protocols carry no meaning",
          { { "odd", 8 | UDP, 7, 9, 2, 1 } },
          { { "odd", UDP, 7, 9, 2 } } },
        { "one rule per protocol, in the order TCP, UDP, IPX",
          { { "all", TCP | UDP | IPX, 10, 20, 7, 1 } },
          { { "all", TCP, 10, 20, 7 }, { "all", UDP, 10, 20, 7 }, { "all", IPX, 10, 20, 7 } } },
        { "rules keep their age order, each split in protocol order",
          { { "a", TCP | IPX, 1, 1, 1, 1 }, { "b", UDP, 2, 2, 2, 1 }, { "c", TCP | UDP, 3, 3, 3, 1 } },
          { { "a", TCP, 1, 1, 1 }, { "a", IPX, 1, 1, 1 }, { "b", UDP, 2, 2, 2 }, { "c", TCP, 3, 3, 3 },
            { "c", UDP, 3, 3, 3 } } },
        { "only switched-off rules leave nothing",
          { { "x", TCP, 1, 2, 1, 0 }, { "y", UDP, 1, 2, 1, 0 } },
          {} },
        { "an empty list stays empty", {}, {} },
    };
    for (const Case& c : cases) {
        BuildList(c.oldestFirst);
        std::vector<Row> shown = ListRows();

        // OK gives the driver a copy; the list stays as the page shows it.
        PriorityEntry* copy = m_rules.NormalizedCopy();
        // Rows copies the values out, so the chain has to be read before it is freed. The caller
        // owns it and releases it with FreePriorityChain.
        EXPECT_EQ(c.expected, Rows(copy)) << c.what;
        FreePriorityChain(copy);
        // Checked after the release, so a copy that shared entries with the list would disturb
        // this comparison as well.
        EXPECT_EQ(shown, ListRows()) << c.what;
    }
}


// Both results come from the same list, one by the plain comparison of each pair, the other by
// NormalizedCopy, and must agree in rows and order. The fixed seed gives the same 3000 lists on
// each run, so the round number in a failure is enough to find its input again.
TEST_F(PriorityListTest, TheSortedMergeGivesWhatComparingEveryPairGives)
{
    std::mt19937 random(220);
    // The result runs from 0 to most, both included. The remainder is used and not a standard
    // distribution, whose numbers may differ between library implementations, while those of
    // mt19937 are laid down by the standard.
    auto number = [&](uint32_t most) { return static_cast<uint32_t>(random() % (most + 1)); };
    for (int round = 0; round < 3000; ++round) {
        // Few and narrow ranges overlap often; the starts and ends of all kinds meet.
        const uint32_t span = round % 2 ? 40 : 400;
        std::vector<Rule> rules;
        std::vector<std::string> names;
        for (uint32_t count = 1 + number(11); count > 0; --count)
            names.push_back("rule " + std::to_string(count));
        // All names exist before the first c_str is taken. Were names still growing here, a
        // reallocation could move the strings and leave the rules with dangling pointers.
        for (const std::string& name : names) {
            uint32_t start = number(span);
            // The braces fix the order of the draws from left to right. Protocol 0 to 7 includes
            // rules without a protocol, the end is never below the start (with span 40 it lies at
            // most 13 above), and about one rule in four is switched off.
            rules.push_back({ name.c_str(), number(7), start, start + number(span / 3), static_cast<int32_t>(number(7)),
                              static_cast<int32_t>(number(3) != 0) });
        }
        BuildList(rules);
        PriorityEntry* expected = NormalizedByComparingEveryPair(m_rules.Entries());
        PriorityEntry* copy = m_rules.NormalizedCopy();
        ASSERT_EQ(Rows(expected), Rows(copy)) << "round " << round;
        FreePriorityChain(expected);
        FreePriorityChain(copy);
    }
}

// The list holds none, new, old from its head. The expected order is the one that comes out when
// each copy is put at the front in turn: new UDP, new IPX, old TCP, old UDP, then read backwards.
// The rule without a protocol leaves no copy.
TEST_F(PriorityListTest, SplitByProtocolReversesTheRulesWithEachRulesCopiesFromIpxToTcp)
{
    BuildList({ { "old", TCP | UDP, 1, 2, 1, 1 }, { "new", UDP | IPX, 3, 4, 2, 1 }, { "none", 0, 5, 6, 3, 1 } });
    PriorityEntry* split = SplitByProtocol(CopyOfChain(m_rules.Entries()));
    EXPECT_EQ((std::vector<Row> { { "old", UDP, 1, 2, 1 }, { "old", TCP, 1, 2, 1 }, { "new", IPX, 3, 4, 2 },
                                  { "new", UDP, 3, 4, 2 } }),
              Rows(split));
    FreePriorityChain(split);
}

TEST_F(PriorityListTest, NamesAreFoundIgnoringCase)
{
    BuildList({ { "NETBIOS", TCP, 137, 139, 0, 0 }, { "Game", UDP, 1, 2, 0, 1 } });
    EXPECT_TRUE(m_rules.IsPriorityNameUsedIgnoringCase("netbios"));
    EXPECT_TRUE(m_rules.IsPriorityNameUsedIgnoringCase("GAME"));
    EXPECT_FALSE(m_rules.IsPriorityNameUsedIgnoringCase("Games"));
    EXPECT_FALSE(m_rules.IsPriorityNameUsedIgnoringCase("NETBIOS "));
    // A stored subkey that was not loaded takes its name too.
    m_rules.StoreRecord().foreignSubkeys.push_back(L"Broken");
    // The list holds just NETBIOS and Game, so this match can come from the recorded foreign
    // subkey alone.
    EXPECT_TRUE(m_rules.IsPriorityNameUsedIgnoringCase("BROKEN"));
}

// Text of the system's ANSI code page, as the dialog's name box gives it.
std::string Ansi(const wchar_t* text)
{
    char ansi[128] = "";
    WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr);
    return ansi;
}

TEST(SubkeyNameTest, NamesAreTheSameAsTheRegistryFoldsThem)
{
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        { "NETBIOS", "netbios", true },
        { "Game", "Game ", false },
        { Ansi(L"\u00C9TAPE"), Ansi(L"\u00E9tape"), true },
        { Ansi(L"\u00C4RGER"), Ansi(L"\u00E4rger"), true },
        { Ansi(L"\u00E9tape"), "etape", false },
        { "", "", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.same, IsSameSubkeyName(c.a.c_str(), c.b.c_str())) << c.a << " / " << c.b;

    // The same names meet in one subkey of the real registry.
    HKEY scratch, first, second;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\kr220-name-test", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &scratch, nullptr));
    for (const Case& c : cases) {
        // An empty name stands for no subkey of its own, so the registry has nothing to say about
        // this pair.
        if (c.a.empty())
            continue;
        DWORD created = 0;
        RegCreateKeyExA(scratch, c.a.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &first, nullptr);
        // The disposition tells whether both names lead to one subkey: netbios opens the key just
        // made for NETBIOS, while Game with a trailing space creates a second one.
        RegCreateKeyExA(scratch, c.b.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &second, &created);
        EXPECT_EQ(c.same, created == REG_OPENED_EXISTING_KEY) << c.a << " / " << c.b;
        RegCloseKey(first);
        RegCloseKey(second);
        // With a null subkey name this removes what lies under scratch but keeps scratch itself.
        // Each pair needs that empty start, as a leftover key could be reported as existing.
        RegDeleteTreeA(scratch, nullptr);
    }
    RegCloseKey(scratch);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\kr220-name-test");
}

TEST_F(PriorityListTest, EntriesAreFoundByIdAndDeletedFromAnyPlace)
{
    // With three entries the deletions below cover each position: b from the middle, c from the
    // head, then a as the last one left.
    BuildList({ { "a", TCP, 1, 1, 0, 1 }, { "b", TCP, 2, 2, 0, 1 }, { "c", TCP, 3, 3, 0, 1 } });
    int id = 40;
    for (PriorityEntry* entry = m_rules.Entries(); entry; entry = entry->next)
        entry->id = id++;   // c 40, b 41, a 42
    ASSERT_NE(nullptr, m_rules.FindPriorityById(41));
    EXPECT_STREQ("b", m_rules.FindPriorityById(41)->name);
    EXPECT_EQ(nullptr, m_rules.FindPriorityById(7));

    m_rules.DeletePriority(m_rules.FindPriorityById(41));
    EXPECT_EQ((std::vector<Row> { { "c", TCP, 3, 3, 0 }, { "a", TCP, 1, 1, 0 } }), ListRows());
    m_rules.DeletePriority(m_rules.FindPriorityById(40));
    m_rules.DeletePriority(m_rules.FindPriorityById(42));
    EXPECT_EQ(nullptr, m_rules.Entries());
}

TEST_F(PriorityListTest, FreeEmptiesTheList)
{
    BuildList({ { "a", TCP, 1, 1, 0, 1 }, { "b", TCP, 2, 2, 0, 1 } });
    m_rules.FreePriorities();
    EXPECT_EQ(nullptr, m_rules.Entries());
    // A second release runs on an empty list and must leave it empty.
    m_rules.FreePriorities();
    EXPECT_EQ(nullptr, m_rules.Entries());
}

TEST(BuiltInPrioritiesTest, TheTwoBuiltInRulesThenTheEnd)
{
    EXPECT_STREQ("ALL-UDP", BuiltInPriorities[0].name);
    EXPECT_EQ(COS_PROTO_UDP, BuiltInPriorities[0].protocol);
    EXPECT_EQ(65535u, BuiltInPriorities[0].rangeEnd);
    EXPECT_STREQ("NETBIOS", BuiltInPriorities[1].name);
    EXPECT_EQ(COS_PROTO_TCP, BuiltInPriorities[1].protocol);
    EXPECT_EQ(137u, BuiltInPriorities[1].rangeStart);
    EXPECT_EQ(139u, BuiltInPriorities[1].rangeEnd);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(0, BuiltInPriorities[i].enabled);
        EXPECT_EQ(1, BuiltInPriorities[i].builtIn);
        EXPECT_EQ(1, BuiltInPriorities[i].accepted);
    }
    // The empty name marks the end, so code walking the array can stop here without a count.
    EXPECT_EQ('\0', BuiltInPriorities[2].name[0]);
}
