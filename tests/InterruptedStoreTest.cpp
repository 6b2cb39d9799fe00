// OK's store ended at every moment: the process dies right before its n-th
// change of the registry, for every n until the store runs to its end. Every
// rule that the user kept must then still be stored, with its old or its new
// values. The dying process is this test program itself, started again with
// a filter that runs only the child's part.
#include "ChildProcess.h"
#include "CosFixture.h"
#include "ImportHook.h"
#include <algorithm>
#include <cstring>

namespace {

const char STOP_BEFORE_CHANGE[] = "KR220_STOP_BEFORE_CHANGE";

// ---- the child's side: the registry calls that change something, counted
// through this program's import table; the n-th one ends the process.

int g_changesLeft = 0;

void CountChange()
{
    if (--g_changesLeft == 0)
        TerminateProcess(GetCurrentProcess(), 99);
}

// The system's functions, as the import table held them before the hooks.
decltype(&RegSetValueExA) g_setValue;
decltype(&RegCreateKeyExA) g_createKey;
decltype(&RegDeleteTreeA) g_deleteTree;
decltype(&RegDeleteKeyA) g_deleteKey;
decltype(&RegDeleteValueA) g_deleteValue;

LONG WINAPI CountedSetValue(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    CountChange();
    return g_setValue(key, name, reserved, type, data, size);
}

LONG WINAPI CountedCreateKey(HKEY parent, LPCSTR path, DWORD reserved, LPSTR className, DWORD options, REGSAM access,
                             LPSECURITY_ATTRIBUTES security, PHKEY key, LPDWORD disposition)
{
    CountChange();
    return g_createKey(parent, path, reserved, className, options, access, security, key, disposition);
}

LONG WINAPI CountedDeleteTree(HKEY key, LPCSTR path)
{
    CountChange();
    return g_deleteTree(key, path);
}

LONG WINAPI CountedDeleteKey(HKEY key, LPCSTR path)
{
    CountChange();
    return g_deleteKey(key, path);
}

LONG WINAPI CountedDeleteValue(HKEY key, LPCSTR name)
{
    CountChange();
    return g_deleteValue(key, name);
}

// Points this program's imports of the registry functions that change
// something at the counted ones.
void CountRegistryChanges()
{
    g_setValue = RedirectImport("RegSetValueExA", &CountedSetValue);
    g_createKey = RedirectImport("RegCreateKeyExA", &CountedCreateKey);
    g_deleteTree = RedirectImport("RegDeleteTreeA", &CountedDeleteTree);
    g_deleteKey = RedirectImport("RegDeleteKeyA", &CountedDeleteKey);
    g_deleteValue = RedirectImport("RegDeleteValueA", &CountedDeleteValue);
}

// What the user does in the child before OK: deletes one rule, adds one,
// changes one, and switches prioritisation off.
void ChangeRulesAsTheUserDoes(CPriorityRules& rules)
{
    rules.DeletePriority(FindRule(rules, "Gone"));
    FindRule(rules, "Changed")->priority = 6;
    // Both ends move: start and end written apart would hold no rule.
    FindRule(rules, "Game")->rangeStart = 700;
    FindRule(rules, "Game")->rangeEnd = 710;
    rules.LinkNewPriority(Rule("Added", COS_PROTO_UDP, 53, 53, 2, 1));
    rules.SetEnabled(0);
}

// ---- the parent's side

// The stored values of a rule subkey, or an empty map when it is missing.
std::map<std::string, RegValue> StoredRule(const char* name)
{
    return ReadValues(std::string(COS_KEY_PATH) + "\\" + name);
}

std::map<std::string, RegValue> RuleValues(DWORD enabled, DWORD protocol, DWORD start, DWORD end, DWORD priority)
{
    auto dword = [](DWORD value) { return RegValue { REG_DWORD, std::to_string(value) }; };
    return { { "Enabled", dword(enabled) },       { "Protocol", dword(protocol) }, { "RangeStart", dword(start) },
             { "RangeEnd", dword(end) },          { "Priority", dword(priority) } };
}

void StoreStartingRules()
{
    StoreRule("Kept", 1, COS_PROTO_TCP, 80, 80, 3);
    StoreRule("Changed", 1, COS_PROTO_TCP, 25, 25, 1);
    StoreRule("Game", 1, COS_PROTO_TCP | COS_PROTO_UDP, 600, 610, 5);
    StoreRule("Gone", 0, COS_PROTO_IPX, 1, 2, 0);
    StoreRule("NETBIOS", 1, COS_PROTO_TCP, 137, 139, 5);
}

// A rule as an opening loads it ("enabled protocol start-end priority"), or
// "" when it does not load it.
std::string LoadedRule(const CPriorityRules& rules, const char* name)
{
    for (const PriorityEntry* entry = rules.Entries(); entry; entry = entry->next) {
        if (strcmp(entry->name, name) == 0)
            return std::to_string(entry->enabled) + " " + std::to_string(entry->protocol) + " " +
                   std::to_string(entry->rangeStart) + "-" + std::to_string(entry->rangeEnd) + " " +
                   std::to_string(entry->priority);
    }
    return "";
}

bool IsOneOf(const std::string& value, std::initializer_list<const char*> allowed)
{
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

} // namespace

// Runs only as the child of the test below.
TEST(InterruptedStoreChild, StoresTheUsersChangesUntilItIsEnded)
{
    char stopAt[16] = "";
    if (!GetEnvironmentVariableA(STOP_BEFORE_CHANGE, stopAt, sizeof stopAt))
        GTEST_SKIP() << "runs only as the child of InterruptedStoreTest";
    CPriorityRules rules;
    rules.LoadPriorities();
    ChangeRulesAsTheUserDoes(rules);
    g_changesLeft = atoi(stopAt);
    CountRegistryChanges();
    CosFailures failures;
    StorePriorities(rules, failures);
    EXPECT_TRUE(failures.Empty());
}

using InterruptedStoreTest = CosFixture;

namespace {

// Runs the child's store from the starting rules, ended before its
// stopBefore-th change; true when it ran to its end instead.
bool RunStoreEndedBefore(int stopBefore)
{
    std::string program = TestFolder() + ProgramBaseName() + ".exe";
    SetEnvironmentVariableA(STOP_BEFORE_CHANGE, std::to_string(stopBefore).c_str());
    ChildProcess child(program, "--gtest_filter=InterruptedStoreChild.*");
    SetEnvironmentVariableA(STOP_BEFORE_CHANGE, nullptr);
    EXPECT_TRUE(child.Started()) << "error " << child.StartError();
    DWORD exitCode = child.WaitForExit(60000);
    EXPECT_TRUE(exitCode == 0 || exitCode == 99) << "exit code " << exitCode;
    return exitCode == 0;
}

} // namespace

TEST_F(InterruptedStoreTest, EveryKeptRuleIsStillStoredWhereverTheStoreEnds)
{
    bool ranToTheEnd = false;
    for (int stopBefore = 1; stopBefore < 80 && !ranToTheEnd; ++stopBefore) {
        SCOPED_TRACE("ended before change " + std::to_string(stopBefore));
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, COS_KEY_PATH);
        StoreStartingRules();
        ranToTheEnd = RunStoreEndedBefore(stopBefore);
        // Rules nobody changed were never written.
        EXPECT_EQ(RuleValues(1, COS_PROTO_TCP, 80, 80, 3), StoredRule("Kept"));
        EXPECT_EQ(RuleValues(1, COS_PROTO_TCP, 137, 139, 5), StoredRule("NETBIOS"));

        // The next opening loads every rule the user kept with its old or its
        // new values, never a blend, and leaves each subkey whole.
        CPriorityRules next;
        next.LoadPriorities();
        std::string changed = LoadedRule(next, "Changed"), game = LoadedRule(next, "Game");
        std::string added = LoadedRule(next, "Added"), gone = LoadedRule(next, "Gone");
        EXPECT_TRUE(IsOneOf(changed, { "1 1 25-25 1", "1 1 25-25 6" })) << changed;
        EXPECT_TRUE(IsOneOf(game, { "1 3 600-610 5", "1 3 700-710 5" })) << game;
        EXPECT_TRUE(IsOneOf(added, { "", "1 2 53-53 2" })) << added;
        EXPECT_TRUE(IsOneOf(gone, { "", "0 4 1-2 0" })) << gone;
        std::map<std::string, RegValue> gameStored = StoredRule("Game");
        EXPECT_TRUE(gameStored == RuleValues(1, 3, 600, 610, 5) || gameStored == RuleValues(1, 3, 700, 710, 5));
        EXPECT_TRUE(ReadValues(COS_KEY_PATH, "StagedRule").empty()) << "the load finished what was staged";
        if (ranToTheEnd) {
            EXPECT_EQ("1 1 25-25 6", changed);
            EXPECT_EQ("1 3 700-710 5", game);
            EXPECT_EQ("1 2 53-53 2", added);
            EXPECT_EQ("", gone);
            EXPECT_EQ((RegValue { REG_DWORD, "0" }), ReadValues(COS_KEY_PATH)["PriorityEnabled"]);
        }
    }
    EXPECT_TRUE(ranToTheEnd) << "the store never ran to its end";
}

namespace {

// What the other opening does, open since before the child's store: it
// switches Game off, raises Kept's priority, deletes Changed and adds a rule.
void ChangeRulesInTheOtherOpening(CPriorityRules& rules)
{
    FindRule(rules, "Game")->enabled = 0;
    FindRule(rules, "Kept")->priority = 4;
    rules.DeletePriority(FindRule(rules, "Changed"));
    rules.LinkNewPriority(Rule("FromA", COS_PROTO_TCP, 8080, 8080, 1, 1));
}

// Every rule an opening loads, one text each, sorted.
std::vector<std::string> AllLoadedRules(const CPriorityRules& rules)
{
    std::vector<std::string> all;
    for (const PriorityEntry* entry = rules.Entries(); entry; entry = entry->next)
        all.push_back(std::string(entry->name) + " " + LoadedRule(rules, entry->name));
    std::sort(all.begin(), all.end());
    return all;
}

} // namespace

TEST_F(InterruptedStoreTest, AnOpeningsOkAfterAnotherOpeningsStoreEndedLosesNoRuleAndMakesNoBlend)
{
    bool ranToTheEnd = false;
    for (int stopBefore = 1; stopBefore < 80 && !ranToTheEnd; ++stopBefore) {
        SCOPED_TRACE("the child ended before change " + std::to_string(stopBefore));
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, COS_KEY_PATH);
        StoreStartingRules();
        CPriorityRules other;
        other.LoadPriorities();
        ranToTheEnd = RunStoreEndedBefore(stopBefore);
        ChangeRulesInTheOtherOpening(other);
        CosFailures failures;
        EXPECT_EQ(CosFailures::Stored::Everything, StorePriorities(other, failures));

        // A user who may only read sees what the next writable opening loads.
        std::vector<std::string> readOnlyView;
        {
            ReadOnlyKey readOnly(COS_KEY_PATH);
            ASSERT_TRUE(readOnly.Applied());
            CPriorityRules rules;
            rules.LoadPriorities();
            readOnlyView = AllLoadedRules(rules);
        }
        CPriorityRules next;
        next.LoadPriorities();
        EXPECT_EQ(readOnlyView, AllLoadedRules(next));

        // The later OK wins for what it changed; the rest is as the child
        // meant it or as it was, never half.
        EXPECT_EQ("1 1 80-80 4", LoadedRule(next, "Kept"));
        EXPECT_EQ("0 3 600-610 5", LoadedRule(next, "Game"));
        EXPECT_EQ("", LoadedRule(next, "Changed"));
        EXPECT_EQ("1 1 8080-8080 1", LoadedRule(next, "FromA"));
        std::string added = LoadedRule(next, "Added"), gone = LoadedRule(next, "Gone");
        EXPECT_TRUE(IsOneOf(added, { "", "1 2 53-53 2" })) << added;
        EXPECT_TRUE(IsOneOf(gone, { "", "0 4 1-2 0" })) << gone;
        EXPECT_EQ(RuleValues(0, 3, 600, 610, 5), StoredRule("Game"));
        EXPECT_EQ(RuleValues(1, COS_PROTO_TCP, 137, 139, 5), StoredRule("NETBIOS"));
        EXPECT_TRUE(ReadValues(COS_KEY_PATH, "StagedRule").empty()) << "the load finished what was staged";
        if (ranToTheEnd) {
            EXPECT_EQ("1 2 53-53 2", added);
        }
    }
    EXPECT_TRUE(ranToTheEnd) << "the child's store never ran to its end";
}
