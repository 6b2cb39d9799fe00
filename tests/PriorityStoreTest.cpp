// Loading the rules from the CoS key, and storing them back.
#include "CosFixture.h"
#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Holds builtIn and enabled too, which loading decides, and copies the name, so a list taken once
// stays usable when the rules change or are freed.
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

std::vector<Loaded> LoadedList(const CPriorityRules& rules)
{
    std::vector<Loaded> list;
    for (PriorityEntry* e = rules.Entries(); e; e = e->next)
        list.push_back({ e->name, e->builtIn, e->enabled, e->protocol, e->rangeStart, e->rangeEnd, e->priority });
    return list;
}

// The state in which both built-in rules load when the store has nothing usable for them: switched
// off, with priority 0. Tests expect NETBIOS ahead of ALL-UDP, the reverse of their order in
// BuiltInPriorities.
const Loaded NETBIOS = { "NETBIOS", 1, 0, COS_PROTO_TCP, 137, 139, 0 };
const Loaded ALL_UDP = { "ALL-UDP", 1, 0, COS_PROTO_UDP, 0, 65535, 0 };

class PriorityStoreTest : public CosFixture {
protected:
    std::vector<Loaded> LoadedList() const { return ::LoadedList(m_rules); }
};

} // namespace

TEST_F(PriorityStoreTest, AnEmptyKeyGivesTheBuiltInRulesAndLeavesTheSwitchOn)
{
    m_rules.LoadPriorities();
    EXPECT_EQ((std::vector<Loaded> { NETBIOS, ALL_UDP }), LoadedList());
    EXPECT_EQ(1, m_rules.Enabled());
    // Loading created the key.
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, COS_KEY_PATH, 0, KEY_READ, &key));
    RegCloseKey(key);
}

// The test does not assume the order in which the registry enumerates: it reads the subkeys itself
// and walks them backwards. If they come as Alpha, Beta, the list from its head is NETBIOS,
// ALL-UDP, Beta, Alpha.
TEST_F(PriorityStoreTest, StoredRulesComeNewestSubkeyFirstAfterTheBuiltInOnes)
{
    StoreRule("Alpha", 1, COS_PROTO_TCP, 10, 20, 3);
    StoreRule("Beta", 0, COS_PROTO_UDP | COS_PROTO_IPX, 30, 40, 7);
    m_cosKey.SetDword("PriorityEnabled", 0);
    m_rules.LoadPriorities();
    std::vector<std::string> subkeys = ReadSubkeys(COS_KEY_PATH);
    ASSERT_EQ(2u, subkeys.size());
    Loaded alpha = { "Alpha", 0, 1, COS_PROTO_TCP, 10, 20, 3 };
    Loaded beta = { "Beta", 0, 0, COS_PROTO_UDP | COS_PROTO_IPX, 30, 40, 7 };
    // From the head: the built-in rules, then the subkeys from the last enumerated back.
    std::vector<Loaded> expected = { NETBIOS, ALL_UDP };
    for (auto name = subkeys.rbegin(); name != subkeys.rend(); ++name)
        expected.push_back(*name == "Alpha" ? alpha : beta);
    EXPECT_EQ(expected, LoadedList());
    EXPECT_EQ(0, m_rules.Enabled());
}

// A match gives the stored values and the stored spelling but keeps builtIn at 1, and no default
// copy is added: two subkeys make two rules.
TEST_F(PriorityStoreTest, AStoredBuiltInRuleKeepsItsValuesAlsoUnderAnotherLetterCase)
{
    // The registry holds one subkey for "ALL-UDP" and "all-udp": the stored
    // one is the built-in rule, never a second rule beside it.
    StoreRule("NETBIOS", 1, COS_PROTO_TCP | COS_PROTO_UDP, 100, 200, 6);
    StoreRule("all-udp", 1, COS_PROTO_UDP, 5, 6, 2);
    m_rules.LoadPriorities();
    std::vector<Loaded> list = LoadedList();
    // The list order follows the enumeration, so it is sorted to be compared. Capitals come before
    // small letters in this comparison, which puts NETBIOS ahead of all-udp.
    std::sort(list.begin(), list.end(), [](const Loaded& a, const Loaded& b) { return a.name < b.name; });
    EXPECT_EQ((std::vector<Loaded> { { "NETBIOS", 1, 1, COS_PROTO_TCP | COS_PROTO_UDP, 100, 200, 6 },
                                     { "all-udp", 1, 1, COS_PROTO_UDP, 5, 6, 2 } }),
              list);
}

// Full sets each field to something other than zero and its name sorts ahead of the others, so
// values left over from reading it would show up in Partial or Zempty. Partial has just RangeEnd
// 90; Zempty has none of a rule's values.
TEST_F(PriorityStoreTest, MissingFieldsReadAsZeroNeverAsTheRuleBefore)
{
    StoreRule("Full", 1, COS_PROTO_IPX, 70, 80, 5);
    SetDwordAt(std::string(COS_KEY_PATH) + "\\Partial", "RangeEnd", 90);
    SetDwordAt(std::string(COS_KEY_PATH) + "\\Zempty", "Unrelated", 1);
    m_rules.LoadPriorities();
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
    // 127 characters plus the terminating zero is the longest name that must still load; the 130
    // of longName are too many.
    std::string longest(127, 'k');
    StoreRule("Aaa", 1, COS_PROTO_TCP, 1, 2, 1);
    StoreRule(longName, 1, COS_PROTO_TCP, 3, 4, 1);
    StoreRule(longest, 1, COS_PROTO_TCP, 5, 6, 1);
    StoreRule("Zzz", 1, COS_PROTO_TCP, 7, 8, 1);
    m_rules.LoadPriorities();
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
    m_rules.LoadPriorities();
    EXPECT_EQ(2, m_rules.Enabled());
}

TEST_F(PriorityStoreTest, StoringReplacesEverySubkeyWithTheRulesOfTheList)
{
    StoreRule("Stale", 1, COS_PROTO_TCP, 1, 2, 3);
    m_rules.LoadPriorities();
    m_rules.DeletePriority(m_rules.Entries()->next->next);   // the loaded "Stale" rule
    PriorityEntry fresh = {};
    strcpy(fresh.name, "Fresh");
    fresh.enabled = 0;
    fresh.protocol = COS_PROTO_UDP;
    fresh.rangeStart = 5;
    fresh.rangeEnd = 6;
    fresh.priority = 4;
    m_rules.LinkNewPriority(fresh);
    m_rules.SetEnabled(2);

    CosFailures failures;
    StorePriorities(m_rules, failures);
    EXPECT_TRUE(failures.Empty());
    std::vector<std::string> subkeys = ReadSubkeys(COS_KEY_PATH);
    std::sort(subkeys.begin(), subkeys.end());
    // Stale was deleted from the list and so from the store; the built-in rules, which had no
    // subkeys before, get them now.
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
    m_rules.FreePriorities();
    m_rules.LoadPriorities();
    std::vector<Loaded> reloaded = LoadedList();
    auto found = std::find_if(reloaded.begin(), reloaded.end(), [](const Loaded& rule) { return rule.name == "Fresh"; });
    ASSERT_NE(reloaded.end(), found);
    EXPECT_EQ((Loaded { "Fresh", 0, 0, COS_PROTO_UDP, 5, 6, 4 }), *found);
    EXPECT_EQ(3u, reloaded.size());
}

// A subkey with a value that no rule can hold is passed over as a whole, not repaired field by
// field. Its name stays taken, since a new rule of that name would be written into the same
// subkey. ApplyPriorities then has to leave it alone in the registry and out of the driver's
// table.
TEST_F(PriorityStoreTest, StoredRulesNoRuleCanHoldAreNeitherLoadedNorSentNorTouched)
{
    const std::string cos = std::string(COS_KEY_PATH) + "\\";
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> store;
    } cases[] = {
        { "priority 9", [](const std::string& p) { SetDwordAt(p, "Priority", 9); } },
        { "end port 70000", [](const std::string& p) { SetDwordAt(p, "RangeEnd", 70000); } },
        { "start after end", [](const std::string& p) { SetDwordAt(p, "RangeStart", 9), SetDwordAt(p, "RangeEnd", 8); } },
        { "enabled 2", [](const std::string& p) { SetDwordAt(p, "Enabled", 2); } },
        { "protocol bit 8", [](const std::string& p) { SetDwordAt(p, "Protocol", 8 | COS_PROTO_TCP); } },
        { "priority as text", [](const std::string& p) { SetStringAt(p, "Priority", "5"); } },
        { "start as 8 bytes", [](const std::string& p) {
              HKEY key;
              RegCreateKeyExA(HKEY_LOCAL_MACHINE, p.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
              // 80 would be a fine start port, below the end port 100, so the type and size alone
              // make this value unfit.
              ULONGLONG wide = 80;
              RegSetValueExA(key, "RangeStart", 0, REG_QWORD, reinterpret_cast<BYTE*>(&wide), sizeof wide);
              RegCloseKey(key);
          } },
    };
    std::map<std::string, std::map<std::string, RegValue>> before;
    for (const Case& c : cases) {
        // Each subkey begins as a valid rule and then gets its one fault from store, so nothing
        // else can explain why it is not loaded.
        StoreRule(c.name, 1, COS_PROTO_TCP, 1, 100, 1);
        c.store(cos + c.name);
        before[c.name] = ReadValues(cos + c.name);
    }
    StoreRule("Good", 1, COS_PROTO_TCP, 5000, 5001, 7);
    std::string longName(130, 'L');
    StoreRule(longName, 1, COS_PROTO_TCP, 3, 4, 1);

    m_rules.LoadPriorities();
    std::vector<std::string> names;
    for (const Loaded& rule : LoadedList())
        names.push_back(rule.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string> { "ALL-UDP", "Good", "NETBIOS" }), names);
    for (const Case& c : cases)
        EXPECT_TRUE(m_rules.IsPriorityNameUsedIgnoringCase(c.name)) << c.name << ": a new rule may not take its subkey";

    // OK with every loaded rule switched on: every subkey the program did not
    // load stays exactly as it was, and the driver gets only the loaded rules.
    for (PriorityEntry* entry = m_rules.Entries(); entry; entry = entry->next)
        entry->enabled = 1;
    m_rules.SetPageShown(true);
    CosFailures failures = ApplyPriorities(m_rules);
    EXPECT_TRUE(failures.Empty());
    for (const Case& c : cases)
        EXPECT_EQ(before[c.name], ReadValues(cos + c.name)) << c.name;
    EXPECT_EQ(5u, ReadValues(cos + longName).size());
    // A row reads protocol, start, end, priority, with the oldest rule first, so the list's order
    // of NETBIOS, ALL-UDP, Good is reversed. Good and NETBIOS are both TCP but share no port, so
    // neither is merged away.
    EXPECT_EQ((std::vector<std::string> { "1 5000 5001 7", "2 0 65535 0", "1 137 139 0", "end" }), DriverTable());
}

// The child key matters: a plain RegDeleteKey does not delete a key that still has subkeys, so
// storing has to clear the tree below a deleted rule.
TEST_F(PriorityStoreTest, ADeletedRuleGoesWithEverythingUnderIt)
{
    StoreRule("Nested", 1, COS_PROTO_TCP, 1, 2, 3);
    SetDwordAt(std::string(COS_KEY_PATH) + "\\Nested\\Child", "Anything", 1);
    m_rules.LoadPriorities();
    PriorityEntry* nested = m_rules.Entries();
    while (nested && strcmp(nested->name, "Nested") != 0)
        nested = nested->next;
    ASSERT_NE(nullptr, nested);
    m_rules.DeletePriority(nested);

    CosFailures failures;
    StorePriorities(m_rules, failures);
    EXPECT_TRUE(failures.Empty());
    std::vector<std::string> stored = ReadSubkeys(COS_KEY_PATH);
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ((std::vector<std::string> { "ALL-UDP", "NETBIOS" }), stored);
}

TEST_F(PriorityStoreTest, OnlyWhatDiffersFromTheStoreIsWritten)
{
    StoreRule("Same", 1, COS_PROTO_TCP, 1, 2, 3);
    StoreRule("Other", 1, COS_PROTO_TCP, 4, 5, 6);
    m_cosKey.SetDword("PriorityEnabled", 1);
    // Its last write time tells whether a key was written.
    auto lastWrite = [](const char* name) { return LastWriteTime(std::string(COS_KEY_PATH) + "\\" + name); };
    m_rules.LoadPriorities();
    CosFailures failures;
    StorePriorities(m_rules, failures);   // the built-in rules are stored once
    // The times are read after the first store, which writes the built-in rules, so from here on
    // the second store has one change to write: the priority of Other.
    ULONGLONG same = lastWrite("Same"), other = lastWrite("Other"), netbios = lastWrite("NETBIOS");
    // A key written again within the same tick of the system clock could show the same time. The
    // pause keeps a needless write from going unnoticed.
    Sleep(50);

    for (PriorityEntry* entry = m_rules.Entries(); entry; entry = entry->next) {
        if (strcmp(entry->name, "Other") == 0)
            entry->priority = 7;
    }
    StorePriorities(m_rules, failures);
    EXPECT_TRUE(failures.Empty());
    EXPECT_EQ(same, lastWrite("Same"));
    EXPECT_EQ(netbios, lastWrite("NETBIOS"));
    EXPECT_NE(other, lastWrite("Other"));
    EXPECT_EQ((RegValue { REG_DWORD, "7" }), ReadValues(std::string(COS_KEY_PATH) + "\\Other")["Priority"]);
}

namespace {

// A rule subkey made with the wide registry calls, as another program names it.
void StoreWideRule(const std::wstring& name, DWORD enabled, DWORD protocol, DWORD start, DWORD end, DWORD priority)
{
    // COS_KEY_PATH is an 8-bit string, so the path is written out again for the wide calls; both
    // have to name the same key.
    std::wstring path = std::wstring(L"SOFTWARE\\Dravanta\\CoS\\") + name;
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &key, nullptr));
    const std::pair<const wchar_t*, DWORD> values[] = {
        { L"Enabled", enabled }, { L"Protocol", protocol }, { L"RangeStart", start }, { L"RangeEnd", end },
        { L"Priority", priority },
    };
    for (const auto& [value, data] : values)
        RegSetValueExW(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
}

// The subkeys of the CoS key as the registry holds them, sorted.
std::vector<std::wstring> WideSubkeys()
{
    std::vector<std::wstring> names;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Dravanta\\CoS", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        // The call takes the room in the buffer and overwrites it with the length of the name, so
        // it is set again on each pass. Without that, a short name would leave too little room for
        // a longer one after it.
        DWORD length = 256;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Two objects have loaded the same store and each has its own picture of it. When m_rules stores,
// its picture says that Web is there with priority 3, so writing just the changed field would
// bring back a subkey with nothing but Priority 6. The other fields would then read as zero:
// switched off, no protocol, ports 0-0. All five values have to be written.
TEST_F(PriorityStoreTest, ARuleDeletedByAnotherOpeningComesBackWholeWhenThisOneChangesIt)
{
    StoreRule("Web", 1, COS_PROTO_TCP, 80, 80, 3);
    CPriorityRules other;
    other.LoadPriorities();
    m_rules.LoadPriorities();

    // The other opening deletes Web and stores; this one then raises Web's priority.
    other.DeletePriority(FindRule(other, "Web"));
    CosFailures failures;
    StorePriorities(other, failures);
    ASSERT_TRUE(ReadValues(std::string(COS_KEY_PATH) + "\\Web").empty());
    FindRule(m_rules, "Web")->priority = 6;
    StorePriorities(m_rules, failures);
    EXPECT_TRUE(failures.Empty());

    CPriorityRules next;
    next.LoadPriorities();
    PriorityEntry* web = FindRule(next, "Web");
    ASSERT_NE(nullptr, web);
    EXPECT_EQ((Loaded { "Web", 0, 1, COS_PROTO_TCP, 80, 80, 6 }),
              (Loaded { web->name, web->builtIn, web->enabled, web->protocol, web->rangeStart, web->rangeEnd,
                        web->priority }));
}

// The second Alpha is the sharp case: taken for the real one, it could replace its values, send
// ports 3000-3001 to the driver or receive the write meant for it. So names have to be told apart
// as the registry holds them, in wide characters.
TEST_F(PriorityStoreTest, NamesOutsideTheCodePageAreNeitherShownNorSentNorTouched)
{
    // Names the 8-bit calls would read as "Omega", "Sigma" and a second "Alpha".
    StoreWideRule(L"\u03A9mega", 1, COS_PROTO_TCP, 1000, 1001, 1);
    StoreWideRule(L"\u03A3igma", 1, COS_PROTO_UDP, 2000, 2001, 2);
    StoreWideRule(L"\u0100lpha", 1, COS_PROTO_TCP, 3000, 3001, 3);
    StoreRule("Alpha", 1, COS_PROTO_TCP, 4000, 4001, 4);
    std::vector<std::wstring> before = WideSubkeys();

    m_rules.LoadPriorities();
    EXPECT_EQ((std::vector<Loaded> { NETBIOS, ALL_UDP, { "Alpha", 0, 1, COS_PROTO_TCP, 4000, 4001, 4 } }),
              LoadedList());
    EXPECT_EQ(3u, m_rules.StoreRecord().foreignSubkeys.size());

    // An unchanged OK: the driver gets Alpha alone, and besides the built-in
    // rules no subkey is made; the others keep their values.
    m_rules.SetPageShown(true);
    CosFailures failures = ApplyPriorities(m_rules);
    EXPECT_TRUE(failures.Empty());
    EXPECT_EQ((std::vector<std::string> { "1 4000 4001 4", "end" }), DriverTable());
    // The expected set is the one from before plus the two built-in rules, which the first OK
    // stores. A subkey made under an 8-bit reading, such as a new Omega, would stand out as an
    // extra name.
    std::vector<std::wstring> after = before;
    after.push_back(L"ALL-UDP");
    after.push_back(L"NETBIOS");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, WideSubkeys());
    EXPECT_EQ((RegValue { REG_DWORD, "4" }), ReadValues(std::string(COS_KEY_PATH) + "\\Alpha")["Priority"]);
}

// One bad value makes the stored rule unusable as a whole, so NETBIOS loads with its defaults,
// switched off and with priority 0, though the store says Enabled 1. The list and the store then
// differ without any change by the user, and that difference alone must not cause a write.
TEST_F(PriorityStoreTest, AStoredBuiltInRuleWithABadValueIsLeftAloneUntilTheUserChangesIt)
{
    const std::string netbios = std::string(COS_KEY_PATH) + "\\NETBIOS";
    StoreRule("NETBIOS", 1, COS_PROTO_TCP, 137, 139, 1);
    SetStringAt(netbios, "Priority", "5");
    std::map<std::string, RegValue> stored = ReadValues(netbios);

    m_rules.LoadPriorities();
    EXPECT_EQ((std::vector<Loaded> { NETBIOS, ALL_UDP }), LoadedList());
    CosFailures failures;
    StorePriorities(m_rules, failures);
    EXPECT_TRUE(failures.Empty());
    EXPECT_EQ(stored, ReadValues(netbios)) << "an unchanged OK";

    FindRule(m_rules, "NETBIOS")->priority = 3;
    StorePriorities(m_rules, failures);
    EXPECT_TRUE(failures.Empty());
    EXPECT_EQ((RegValue { REG_DWORD, "3" }), ReadValues(netbios)["Priority"]) << "after the user changed it";
    // The change writes the rule as the list has it, so the stored Enabled 1 gives way to the
    // default 0.
    EXPECT_EQ((RegValue { REG_DWORD, "0" }), ReadValues(netbios)["Enabled"]);
}
