// The rule list as plain data: name checks, release, and the rewriting into
// the driver's form, case by case.
#include "PriorityList.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A rule as a test writes it; the list is built from the oldest to the newest,
// so the last one written ends up at the head.
struct Rule {
    const char* name;
    uint32_t protocol;
    uint32_t start;
    uint32_t end;
    int32_t priority;
    int32_t enabled;
};

// An entry of the list as a test expects it, head first.
struct Row {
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

void BuildList(const std::vector<Rule>& oldestFirst)
{
    FreePriorities();
    for (const Rule& rule : oldestFirst) {
        PriorityEntry entry = {};
        strcpy(entry.name, rule.name);
        entry.protocol = rule.protocol;
        entry.rangeStart = rule.start;
        entry.rangeEnd = rule.end;
        entry.priority = rule.priority;
        entry.enabled = rule.enabled;
        ASSERT_NE(nullptr, LinkNewPriority(entry));
    }
}

std::vector<Row> ListRows()
{
    std::vector<Row> rows;
    for (PriorityEntry* entry = PriorityList; entry; entry = entry->next)
        rows.push_back({ entry->name, entry->protocol, entry->rangeStart, entry->rangeEnd, entry->priority });
    return rows;
}

class PriorityListTest : public ::testing::Test {
protected:
    void TearDown() override { FreePriorities(); }
};

const uint32_t TCP = COS_PROTO_TCP, UDP = COS_PROTO_UDP, IPX = COS_PROTO_IPX;

} // namespace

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
        NormalizePriorities();
        EXPECT_EQ(c.expected, ListRows()) << c.what;
        for (PriorityEntry* entry = PriorityList; entry; entry = entry->next)
            EXPECT_NE(0, entry->enabled) << c.what;
    }
}

TEST_F(PriorityListTest, SplitByProtocolReversesTheRulesWithEachRulesCopiesFromIpxToTcp)
{
    BuildList({ { "old", TCP | UDP, 1, 2, 1, 1 }, { "new", UDP | IPX, 3, 4, 2, 1 }, { "none", 0, 5, 6, 3, 1 } });
    PriorityList = SplitByProtocol(PriorityList);
    EXPECT_EQ((std::vector<Row> { { "old", UDP, 1, 2, 1 }, { "old", TCP, 1, 2, 1 }, { "new", IPX, 3, 4, 2 },
                                  { "new", UDP, 3, 4, 2 } }),
              ListRows());
}

TEST_F(PriorityListTest, NamesAreFoundExactlyOrIgnoringCase)
{
    BuildList({ { "NETBIOS", TCP, 137, 139, 0, 0 }, { "Game", UDP, 1, 2, 0, 1 } });
    EXPECT_TRUE(IsPriorityNameUsed("NETBIOS"));
    EXPECT_FALSE(IsPriorityNameUsed("netbios"));
    EXPECT_FALSE(IsPriorityNameUsed("NETBIOS "));
    EXPECT_TRUE(IsPriorityNameUsedIgnoringCase("netbios"));
    EXPECT_TRUE(IsPriorityNameUsedIgnoringCase("GAME"));
    EXPECT_FALSE(IsPriorityNameUsedIgnoringCase("Games"));
}

TEST_F(PriorityListTest, EntriesAreFoundByIdAndDeletedFromAnyPlace)
{
    BuildList({ { "a", TCP, 1, 1, 0, 1 }, { "b", TCP, 2, 2, 0, 1 }, { "c", TCP, 3, 3, 0, 1 } });
    int id = 40;
    for (PriorityEntry* entry = PriorityList; entry; entry = entry->next)
        entry->id = id++;   // c 40, b 41, a 42
    ASSERT_NE(nullptr, FindPriorityById(41));
    EXPECT_STREQ("b", FindPriorityById(41)->name);
    EXPECT_EQ(nullptr, FindPriorityById(7));

    DeletePriority(FindPriorityById(41));
    EXPECT_EQ((std::vector<Row> { { "c", TCP, 3, 3, 0 }, { "a", TCP, 1, 1, 0 } }), ListRows());
    DeletePriority(FindPriorityById(40));
    DeletePriority(FindPriorityById(42));
    EXPECT_EQ(nullptr, PriorityList);
}

TEST_F(PriorityListTest, FreeEmptiesTheList)
{
    BuildList({ { "a", TCP, 1, 1, 0, 1 }, { "b", TCP, 2, 2, 0, 1 } });
    FreePriorities();
    EXPECT_EQ(nullptr, PriorityList);
    FreePriorities();
    EXPECT_EQ(nullptr, PriorityList);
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
    EXPECT_EQ('\0', BuiltInPriorities[2].name[0]);
}
