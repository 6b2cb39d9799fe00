// Loading the rules from the CoS key, and storing them back.
#include "CosFixture.h"
#include <algorithm>
#include <cstring>

namespace {

struct Loaded {
    std::string name;
    int builtIn;
    int32_t enabled;
    uint32_t protocol, start, end;
    int32_t priority;
    bool operator==(const Loaded&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Loaded& l)
{
    return out << "{" << l.name << " builtIn " << l.builtIn << " on " << l.enabled << " p" << l.protocol << " "
               << l.start << "-" << l.end << " prio " << l.priority << "}";
}

std::vector<Loaded> LoadedList()
{
    std::vector<Loaded> list;
    for (PriorityEntry* e = PriorityList; e; e = e->next)
        list.push_back({ e->name, e->builtIn, e->enabled, e->protocol, e->rangeStart, e->rangeEnd, e->priority });
    return list;
}

const Loaded NETBIOS = { "NETBIOS", 1, 0, COS_PROTO_TCP, 137, 139, 0 };
const Loaded ALL_UDP = { "ALL-UDP", 1, 0, COS_PROTO_UDP, 0, 65535, 0 };

using PriorityStoreTest = CosFixture;

} // namespace

TEST_F(PriorityStoreTest, AnEmptyKeyGivesTheBuiltInRulesAndLeavesTheSwitchOn)
{
    LoadPriorities();
    EXPECT_EQ((std::vector<Loaded> { NETBIOS, ALL_UDP }), LoadedList());
    EXPECT_EQ(1, PriorityEnabled);
    // Loading created the key.
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, COS_KEY_PATH, 0, KEY_READ, &key));
    RegCloseKey(key);
}

TEST_F(PriorityStoreTest, StoredRulesComeNewestSubkeyFirstAfterTheBuiltInOnes)
{
    StoreRule("Alpha", 1, COS_PROTO_TCP, 10, 20, 3);
    StoreRule("Beta", 0, COS_PROTO_UDP | COS_PROTO_IPX, 30, 40, 7);
    m_cosKey.SetDword("PriorityEnabled", 0);
    LoadPriorities();
    std::vector<std::string> subkeys = ReadSubkeys(COS_KEY_PATH);
    ASSERT_EQ(2u, subkeys.size());
    Loaded alpha = { "Alpha", 0, 1, COS_PROTO_TCP, 10, 20, 3 };
    Loaded beta = { "Beta", 0, 0, COS_PROTO_UDP | COS_PROTO_IPX, 30, 40, 7 };
    // From the head: the built-in rules, then the subkeys from the last enumerated back.
    std::vector<Loaded> expected = { NETBIOS, ALL_UDP };
    for (auto name = subkeys.rbegin(); name != subkeys.rend(); ++name)
        expected.push_back(*name == "Alpha" ? alpha : beta);
    EXPECT_EQ(expected, LoadedList());
    EXPECT_EQ(0, PriorityEnabled);
}

TEST_F(PriorityStoreTest, AStoredBuiltInRuleKeepsItsValuesAndOnlyTheExactNameMatches)
{
    StoreRule("NETBIOS", 1, COS_PROTO_TCP | COS_PROTO_UDP, 100, 200, 6);
    StoreRule("all-udp", 1, COS_PROTO_UDP, 5, 6, 2);
    LoadPriorities();
    std::vector<Loaded> list = LoadedList();
    ASSERT_EQ(3u, list.size());
    // Only ALL-UDP comes from the table; the stored "all-udp" is a rule of its own.
    EXPECT_EQ(ALL_UDP, list[0]);
    for (const Loaded& rule : { list[1], list[2] }) {
        if (rule.name == "NETBIOS")
            EXPECT_EQ((Loaded { "NETBIOS", 1, 1, COS_PROTO_TCP | COS_PROTO_UDP, 100, 200, 6 }), rule);
        else
            EXPECT_EQ((Loaded { "all-udp", 0, 1, COS_PROTO_UDP, 5, 6, 2 }), rule);
    }
}

TEST_F(PriorityStoreTest, MissingFieldsReadAsZeroNeverAsTheRuleBefore)
{
    StoreRule("Full", 1, COS_PROTO_IPX, 70, 80, 5);
    SetDwordAt(std::string(COS_KEY_PATH) + "\\Partial", "RangeEnd", 90);
    SetDwordAt(std::string(COS_KEY_PATH) + "\\Zempty", "Unrelated", 1);
    LoadPriorities();
    std::map<std::string, Loaded> byName;
    for (const Loaded& rule : LoadedList())
        byName[rule.name] = rule;
    EXPECT_EQ((Loaded { "Partial", 0, 0, 0, 0, 90, 0 }), byName["Partial"]);
    EXPECT_EQ((Loaded { "Zempty", 0, 0, 0, 0, 0, 0 }), byName["Zempty"]);
    EXPECT_EQ((Loaded { "Full", 0, 1, COS_PROTO_IPX, 70, 80, 5 }), byName["Full"]);
}

TEST_F(PriorityStoreTest, ASubkeyNameTooLongForARuleIsSkippedAndTheRestLoads)
{
    std::string longName(130, 'L');
    std::string longest(127, 'k');
    StoreRule("Aaa", 1, COS_PROTO_TCP, 1, 2, 1);
    StoreRule(longName, 1, COS_PROTO_TCP, 3, 4, 1);
    StoreRule(longest, 1, COS_PROTO_TCP, 5, 6, 1);
    StoreRule("Zzz", 1, COS_PROTO_TCP, 7, 8, 1);
    LoadPriorities();
    std::vector<std::string> names;
    for (const Loaded& rule : LoadedList())
        names.push_back(rule.name);
    EXPECT_EQ(5u, names.size());
    for (const std::string& expected : { std::string("Aaa"), longest, std::string("Zzz") })
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), expected)) << expected;
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), longName));
}

TEST_F(PriorityStoreTest, ASwitchValueOtherThanOneIsKeptAsItIs)
{
    m_cosKey.SetDword("PriorityEnabled", 2);
    LoadPriorities();
    EXPECT_EQ(2, PriorityEnabled);
}

TEST_F(PriorityStoreTest, StoringReplacesEverySubkeyWithTheRulesOfTheList)
{
    StoreRule("Stale", 1, COS_PROTO_TCP, 1, 2, 3);
    LoadPriorities();
    DeletePriority(PriorityList->next->next);   // the loaded "Stale" rule
    PriorityEntry fresh = {};
    strcpy(fresh.name, "Fresh");
    fresh.enabled = 0;
    fresh.protocol = COS_PROTO_UDP;
    fresh.rangeStart = 5;
    fresh.rangeEnd = 6;
    fresh.priority = 4;
    LinkNewPriority(fresh);
    PriorityEnabled = 2;

    ASSERT_TRUE(StorePriorities());
    std::vector<std::string> subkeys = ReadSubkeys(COS_KEY_PATH);
    std::sort(subkeys.begin(), subkeys.end());
    EXPECT_EQ((std::vector<std::string> { "ALL-UDP", "Fresh", "NETBIOS" }), subkeys);
    EXPECT_EQ((std::map<std::string, RegValue> { { "Enabled", { REG_DWORD, "0" } },
                                                 { "Priority", { REG_DWORD, "4" } },
                                                 { "Protocol", { REG_DWORD, "2" } },
                                                 { "RangeEnd", { REG_DWORD, "6" } },
                                                 { "RangeStart", { REG_DWORD, "5" } } }),
              ReadValues(std::string(COS_KEY_PATH) + "\\Fresh"));
    // Not reduced to 0 or 1.
    EXPECT_EQ((RegValue { REG_DWORD, "2" }), ReadValues(COS_KEY_PATH)["PriorityEnabled"]);

    // What was stored loads again as it was.
    FreePriorities();
    LoadPriorities();
    std::vector<Loaded> reloaded = LoadedList();
    auto found = std::find_if(reloaded.begin(), reloaded.end(), [](const Loaded& rule) { return rule.name == "Fresh"; });
    ASSERT_NE(reloaded.end(), found);
    EXPECT_EQ((Loaded { "Fresh", 0, 0, COS_PROTO_UDP, 5, 6, 4 }), *found);
    EXPECT_EQ(3u, reloaded.size());
}
