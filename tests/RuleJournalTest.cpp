// The staged entries of the rules' store as the loads take them: only an
// entry that decodes to a rule the page could have stored, the newest of each
// rule, the same for a user who may write and for one who may only read.
#include "CosFixture.h"
#include "ImportHook.h"
#include <algorithm>
#include <cstring>

namespace {

// The rules a load gives, "name enabled protocol start-end priority" each,
// sorted: where a rule comes in the list is not the journal's to say.
std::vector<std::string> LoadedRules(const CPriorityRules& rules)
{
    std::vector<std::string> loaded;
    for (const PriorityEntry* e = rules.Entries(); e; e = e->next)
        loaded.push_back(std::string(e->name) + " " + std::to_string(e->enabled) + " " + std::to_string(e->protocol) +
                         " " + std::to_string(e->rangeStart) + "-" + std::to_string(e->rangeEnd) + " " +
                         std::to_string(e->priority));
    std::sort(loaded.begin(), loaded.end());
    return loaded;
}

const char ALL_UDP_ROW[] = "ALL-UDP 0 2 0-65535 0";
const char NETBIOS_ROW[] = "NETBIOS 0 1 137-139 0";

// The bytes of a staged entry: five values, then the name as given (with
// whatever NUL it has).
std::string StagedBytes(std::initializer_list<uint32_t> fields, const std::string& name)
{
    std::string data;
    for (uint32_t field : fields)
        data.append(reinterpret_cast<const char*>(&field), sizeof field);
    return data + name;
}

std::string RuleBytes(uint32_t enabled, uint32_t protocol, uint32_t start, uint32_t end, uint32_t priority,
                      const char* name)
{
    return StagedBytes({ enabled, protocol, start, end, priority }, std::string(name) + '\0');
}

// The name of an entry staged at time by process 1, as a store names it.
std::string StagedName(unsigned time)
{
    char name[64];
    snprintf(name, sizeof name, "StagedRule%016X-00000001-00000001", time);
    return name;
}

void SetRawValue(const char* name, DWORD type, const std::string& data)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, COS_KEY_PATH, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &key, nullptr));
    RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
}

// The raw data of a value of the CoS key; "missing" when there is none.
std::string RawValue(const char* name)
{
    BYTE data[1024];
    DWORD size = sizeof data;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, COS_KEY_PATH, name, RRF_RT_ANY, nullptr, data, &size) != ERROR_SUCCESS)
        return "missing";
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The rules the two kinds of user see: loaded by one who may only read, then
// by one who may write (whose load finishes what was staged).
struct TwoViews {
    std::vector<std::string> readOnly, writable;
};

TwoViews LoadAsBothUsers()
{
    TwoViews views;
    {
        ReadOnlyKey readOnly(COS_KEY_PATH);
        EXPECT_TRUE(readOnly.Applied());
        CPriorityRules rules;
        rules.LoadPriorities();
        EXPECT_FALSE(rules.CanStore());
        views.readOnly = LoadedRules(rules);
    }
    CPriorityRules rules;
    rules.LoadPriorities();
    views.writable = LoadedRules(rules);
    return views;
}

using RuleJournalTest = CosFixture;

} // namespace

TEST_F(RuleJournalTest, AStagedValueThatHoldsNoRuleIsNeitherTakenNorWrittenAnywhere)
{
    const std::string longName(200, 'x'), name128(128, 'y');
    struct Case {
        const char* what;
        DWORD type;
        std::string data;
        std::string subkey;   // a stored rule of that name, besides Web; empty for none
    };
    const Case cases[] = {
        { "fields no rule can hold", REG_BINARY, StagedBytes({ ~0u, ~0u, ~0u, ~0u, ~0u }, "Web" + std::string(1, '\0')), "" },
        { "a port past 65535", REG_BINARY, RuleBytes(1, COS_PROTO_TCP, 80, 70000, 3, "Web"), "" },
        { "a start after the end", REG_BINARY, RuleBytes(1, COS_PROTO_TCP, 90, 80, 3, "Web"), "" },
        { "a priority past 7", REG_BINARY, RuleBytes(1, COS_PROTO_TCP, 80, 80, 8, "Web"), "" },
        { "a name with a backslash", REG_BINARY, RuleBytes(1, COS_PROTO_TCP, 80, 80, 3, "Web\\Sub"), "" },
        { "a name of 200 characters", REG_BINARY, RuleBytes(1, COS_PROTO_TCP, 80, 80, 3, longName.c_str()), longName },
        { "a name of 128 characters", REG_BINARY, RuleBytes(1, COS_PROTO_TCP, 80, 80, 3, name128.c_str()), name128 },
        { "an empty name", REG_BINARY, RuleBytes(1, COS_PROTO_TCP, 80, 80, 3, ""), "" },
        { "a name without its NUL", REG_BINARY, StagedBytes({ 1, COS_PROTO_TCP, 80, 80, 3 }, "Web"), "" },
        { "a NUL inside the name", REG_BINARY, StagedBytes({ 1, COS_PROTO_TCP, 80, 80, 3 }, std::string("We\0b\0", 5)), "" },
        { "fields only", REG_BINARY, StagedBytes({ 1, COS_PROTO_TCP, 80, 80, 3 }, ""), "" },
        { "a text value", REG_SZ, RuleBytes(1, COS_PROTO_TCP, 80, 80, 3, "Web"), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, COS_KEY_PATH);
        StoreRule("Web", 1, COS_PROTO_TCP, 80, 80, 3);
        if (!c.subkey.empty())
            StoreRule(c.subkey, 1, COS_PROTO_TCP, 80, 80, 3);
        const std::string staged = StagedName(1);
        SetRawValue(staged.c_str(), c.type, c.data);
        std::vector<std::string> subkeys = ReadSubkeys(COS_KEY_PATH);
        std::map<std::string, RegValue> web = ReadValues(std::string(COS_KEY_PATH) + "\\Web");

        TwoViews views = LoadAsBothUsers();
        const std::vector<std::string> expected = { ALL_UDP_ROW, NETBIOS_ROW, "Web 1 1 80-80 3" };
        EXPECT_EQ(expected, views.readOnly);
        EXPECT_EQ(expected, views.writable);
        // The loads made the built-in rules' subkeys at most.
        std::vector<std::string> after = ReadSubkeys(COS_KEY_PATH);
        after.erase(std::remove_if(after.begin(), after.end(),
                                   [](const std::string& s) { return s == "NETBIOS" || s == "ALL-UDP"; }),
                    after.end());
        EXPECT_EQ(subkeys, after);
        EXPECT_EQ(web, ReadValues(std::string(COS_KEY_PATH) + "\\Web"));
        EXPECT_EQ(c.data, RawValue(staged.c_str())) << "left as it is";
    }
}

TEST_F(RuleJournalTest, TheNewestStagedEntryOfARuleIsTakenWhateverTheNamesAndTheirLetterCase)
{
    // Game's subkey is half-written by the newest store: its switch and
    // protocol are new, its range is old.
    StoreRule("Game", 0, COS_PROTO_UDP, 600, 610, 5);
    // By value name the old form sorts last; by when they were staged it is first.
    SetRawValue("StagedRule9", REG_BINARY, RuleBytes(1, COS_PROTO_TCP, 700, 710, 5, "Game"));
    SetRawValue(StagedName(1).c_str(), REG_BINARY, RuleBytes(1, COS_PROTO_TCP, 800, 810, 5, "Game"));
    SetRawValue(StagedName(2).c_str(), REG_BINARY, RuleBytes(1, COS_PROTO_IPX, 900, 910, 6, "GAME"));
    // A rule whose store ended before its subkey was made.
    SetRawValue(StagedName(3).c_str(), REG_BINARY, RuleBytes(1, COS_PROTO_UDP, 53, 53, 2, "Added"));

    TwoViews views = LoadAsBothUsers();
    const std::vector<std::string> expected = { "ALL-UDP 0 2 0-65535 0", "Added 1 2 53-53 2", "Game 1 4 900-910 6",
                                              NETBIOS_ROW };
    EXPECT_EQ(expected, views.readOnly);
    EXPECT_EQ(expected, views.writable);

    // The writable load finished both rules and retired every entry.
    EXPECT_EQ((RegValue { REG_DWORD, "900" }), ReadValues(std::string(COS_KEY_PATH) + "\\Game")["RangeStart"]);
    EXPECT_EQ((RegValue { REG_DWORD, "53" }), ReadValues(std::string(COS_KEY_PATH) + "\\Added")["RangeEnd"]);
    EXPECT_TRUE(ReadValues(COS_KEY_PATH, "StagedRule").empty());
}

TEST_F(RuleJournalTest, AStoreRetiresEveryOlderEntryOfTheRulesItWritesOrRemoves)
{
    StoreRule("Game", 1, COS_PROTO_TCP, 600, 610, 5);
    StoreRule("Old", 1, COS_PROTO_TCP, 20, 21, 1);
    m_rules.LoadPriorities();
    // Another opening's store ended after staging both rules.
    SetRawValue(StagedName(1).c_str(), REG_BINARY, RuleBytes(1, COS_PROTO_TCP, 700, 710, 5, "Game"));
    SetRawValue(StagedName(2).c_str(), REG_BINARY, RuleBytes(1, COS_PROTO_TCP, 30, 31, 1, "old"));
    SetRawValue(StagedName(3).c_str(), REG_BINARY, RuleBytes(1, COS_PROTO_UDP, 53, 53, 2, "Other"));

    // This opening then switches Game off and deletes Old.
    FindRule(m_rules, "Game")->enabled = 0;
    m_rules.DeletePriority(FindRule(m_rules, "Old"));
    CosFailures failures;
    EXPECT_EQ(CosFailures::Stored::Everything, StorePriorities(m_rules, failures));

    // Only the entry of the rule this store did not touch is left.
    std::map<std::string, RegValue> staged = ReadValues(COS_KEY_PATH, "StagedRule");
    ASSERT_EQ(1u, staged.size());
    EXPECT_EQ(StagedName(3), staged.begin()->first);
    TwoViews views = LoadAsBothUsers();
    const std::vector<std::string> expected = { ALL_UDP_ROW, "Game 0 1 600-610 5", NETBIOS_ROW, "Other 1 2 53-53 2" };
    EXPECT_EQ(expected, views.readOnly);
    EXPECT_EQ(expected, views.writable);
}

namespace {

// The registry's value writes, with every write of a rule's switch refused.
decltype(&RegSetValueExA) g_systemSetValue;

LONG WINAPI SetValueRefusingSwitches(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    if (name && strcmp(name, "Enabled") == 0)
        return ERROR_ACCESS_DENIED;
    return g_systemSetValue(key, name, reserved, type, data, size);
}

} // namespace

TEST_F(RuleJournalTest, ASubkeyTheStoreMadeAndCouldNotFillIsRemovedAgain)
{
    StoreRule("Game", 1, COS_PROTO_TCP, 600, 610, 5);
    m_rules.LoadPriorities();
    m_rules.LinkNewPriority(Rule("Web", COS_PROTO_TCP, 80, 80, 3, 1));
    g_systemSetValue = RedirectImport("RegSetValueExA", &SetValueRefusingSwitches);
    CosFailures failures;
    CosFailures::Stored stored = StorePriorities(m_rules, failures);
    RedirectImport("RegSetValueExA", g_systemSetValue);

    EXPECT_EQ(CosFailures::Stored::Partly, stored);
    ASSERT_FALSE(failures.Empty());
    EXPECT_EQ("store the rule \"Web\"", failures.steps[0].what);
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), failures.steps[0].error);
    std::vector<std::string> subkeys = ReadSubkeys(COS_KEY_PATH);
    EXPECT_EQ(subkeys.end(), std::find(subkeys.begin(), subkeys.end(), "Web")) << "no empty rule is left";
    EXPECT_TRUE(ReadValues(COS_KEY_PATH, "StagedRule").empty()) << "nothing was written";
    TwoViews views = LoadAsBothUsers();
    EXPECT_EQ(views.writable, views.readOnly);
    for (const std::string& rule : views.writable)
        EXPECT_NE(0u, rule.find("Web ")) << rule;
}

namespace {

// The registry's value deletions, with every one after the first refused: a
// store ended right after its first retirement.
decltype(&RegDeleteValueA) g_systemDeleteValue;
int g_deletionsLeft = 0;

LONG WINAPI DeleteValueOnlyOnce(HKEY key, LPCSTR name)
{
    if (g_deletionsLeft-- <= 0)
        return ERROR_ACCESS_DENIED;
    return g_systemDeleteValue(key, name);
}

} // namespace

TEST_F(RuleJournalTest, AStoreRetiresOlderEntriesBeforeItsOwnSoNoneOfThemCanUndoIt)
{
    // The built-in rules stored as they are, so that Game is the one rule written.
    StoreRule("ALL-UDP", 0, COS_PROTO_UDP, 0, 65535, 0);
    StoreRule("NETBIOS", 0, COS_PROTO_TCP, 137, 139, 0);
    StoreRule("Game", 1, COS_PROTO_TCP, 600, 610, 5);
    m_rules.LoadPriorities();
    // Another opening's store ended after staging Game.
    SetRawValue(StagedName(1).c_str(), REG_BINARY, RuleBytes(1, COS_PROTO_TCP, 700, 710, 5, "Game"));
    FindRule(m_rules, "Game")->rangeStart = 800;
    FindRule(m_rules, "Game")->rangeEnd = 810;

    g_systemDeleteValue = RedirectImport("RegDeleteValueA", &DeleteValueOnlyOnce);
    g_deletionsLeft = 1;
    CosFailures failures;
    StorePriorities(m_rules, failures);
    RedirectImport("RegDeleteValueA", g_systemDeleteValue);

    // Whatever stays staged, this store's Game is the one the loads take.
    TwoViews views = LoadAsBothUsers();
    const std::vector<std::string> expected = { ALL_UDP_ROW, "Game 1 1 800-810 5", NETBIOS_ROW };
    EXPECT_EQ(expected, views.readOnly);
    EXPECT_EQ(expected, views.writable);
}

namespace {

decltype(&RegDeleteTreeA) g_systemDeleteTree;

LONG WINAPI DeleteTreeRefused(HKEY, LPCSTR)
{
    return ERROR_ACCESS_DENIED;
}

} // namespace

TEST_F(RuleJournalTest, ASubkeyTheStoreCouldNeitherFillNorRemoveStaysStagedUntilItIsWhole)
{
    StoreRule("ALL-UDP", 0, COS_PROTO_UDP, 0, 65535, 0);
    StoreRule("NETBIOS", 0, COS_PROTO_TCP, 137, 139, 0);
    m_rules.LoadPriorities();
    m_rules.LinkNewPriority(Rule("Web", COS_PROTO_TCP, 80, 80, 3, 1));

    g_systemSetValue = RedirectImport("RegSetValueExA", &SetValueRefusingSwitches);
    g_systemDeleteTree = RedirectImport("RegDeleteTreeA", &DeleteTreeRefused);
    CosFailures failures;
    EXPECT_EQ(CosFailures::Stored::Partly, StorePriorities(m_rules, failures));
    RedirectImport("RegDeleteTreeA", g_systemDeleteTree);
    RedirectImport("RegSetValueExA", g_systemSetValue);
    EXPECT_EQ(1u, ReadValues(COS_KEY_PATH, "StagedRule").size()) << "the rule stays staged";

    // The next opening that may write finishes it; until then both users see it.
    TwoViews views = LoadAsBothUsers();
    const std::vector<std::string> expected = { ALL_UDP_ROW, NETBIOS_ROW, "Web 1 1 80-80 3" };
    EXPECT_EQ(expected, views.readOnly);
    EXPECT_EQ(expected, views.writable);
    EXPECT_TRUE(ReadValues(COS_KEY_PATH, "StagedRule").empty());
    EXPECT_EQ((RegValue { REG_DWORD, "1" }), ReadValues(std::string(COS_KEY_PATH) + "\\Web")["Enabled"]);
}
