// Loading the rules from the CoS key and storing them back. The rules object
// remembers which subkeys it loaded and what they held, so a store writes
// only what changed, removes only the subkeys of rules the user deleted, and
// leaves every other subkey as it is.
#include "PriorityStore.h"
#include "RegistryKey.h"
#include <cstring>
#include <map>
#include <set>
#include <string>

const char COS_KEY_PATH[] = "SOFTWARE\\Dravanta\\CoS";

namespace {

const char* const STORED_FIELD_NAMES[] = { "Enabled", "Protocol", "RangeStart", "RangeEnd", "Priority" };
const int STORED_FIELDS = 5;

void GetStoredFields(const PriorityEntry& rule, uint32_t values[STORED_FIELDS])
{
    values[0] = static_cast<uint32_t>(rule.enabled);
    values[1] = rule.protocol;
    values[2] = rule.rangeStart;
    values[3] = rule.rangeEnd;
    values[4] = static_cast<uint32_t>(rule.priority);
}

void SetStoredFields(PriorityEntry& rule, const uint32_t values[STORED_FIELDS])
{
    rule.enabled = static_cast<int32_t>(values[0]);
    rule.protocol = values[1];
    rule.rangeStart = values[2];
    rule.rangeEnd = values[3];
    rule.priority = static_cast<int32_t>(values[4]);
}

// A stored value as a rule field: a REG_DWORD, or 0 when it is missing.
// Anything else (text, binary, a longer number) is no rule field.
bool ReadStoredField(HKEY key, const char* name, uint32_t* value)
{
    DWORD type = 0, data = 0, size = sizeof data;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    if (result == ERROR_FILE_NOT_FOUND) {
        *value = 0;
        return true;
    }
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data)
        return false;
    *value = data;
    return true;
}

// Only values a rule can hold are loaded: the page shows them as they are,
// and the driver takes them.
bool IsLoadableRule(const uint32_t values[STORED_FIELDS])
{
    uint32_t enabled = values[0], protocol = values[1], start = values[2], end = values[3], priority = values[4];
    return enabled <= 1 && (protocol & ~COS_PROTO_ALL) == 0 && start <= COS_PORT_MAX && end <= COS_PORT_MAX &&
           start <= end && priority <= COS_PRIORITY_MAX;
}

enum class SubkeyRead { Loaded, Unopened, NotARule };

SubkeyRead ReadStoredRule(HKEY cosKey, const char* name, uint32_t values[STORED_FIELDS])
{
    CRegistryKey key;
    if (!key.Open(cosKey, name))
        return SubkeyRead::Unopened;
    for (int i = 0; i < STORED_FIELDS; ++i) {
        if (!ReadStoredField(key, STORED_FIELD_NAMES[i], &values[i]))
            return SubkeyRead::NotARule;
    }
    return IsLoadableRule(values) ? SubkeyRead::Loaded : SubkeyRead::NotARule;
}

// The stored subkeys by their names as the registry compares them.
std::map<std::wstring, CPriorityRules::StoredRule*> StoredByName(CPriorityRules& rules)
{
    std::map<std::wstring, CPriorityRules::StoredRule*> stored;
    for (CPriorityRules::StoredRule& rule : rules.StoredRules)
        stored[FoldedSubkeyName(rule.name.c_str())] = &rule;
    return stored;
}

// A built-in rule that the registry holds already becomes that rule, also when
// the stored name differs in letter case: both would share one subkey.
void AddBuiltInRules(CPriorityRules& rules)
{
    for (const PriorityEntry* builtIn = BuiltInPriorities; builtIn->name[0]; ++builtIn) {
        PriorityEntry* stored = nullptr;
        for (PriorityEntry* entry = rules.PriorityList; entry && !stored; entry = entry->next) {
            if (IsSameSubkeyName(entry->name, builtIn->name))
                stored = entry;
        }
        if (stored)
            stored->builtIn = 1;
        else
            rules.LinkNewPriority(*builtIn);
    }
}

std::string Quoted(const char* name)
{
    return std::string("\"") + name + "\"";
}

// Writes the values of one rule that differ from what its subkey holds, stored
// (null when the subkey is new); true when every value was written.
bool StoreRule(HKEY cosKey, const PriorityEntry& entry, const CPriorityRules::StoredRule* stored, CosFailures& failures)
{
    uint32_t values[STORED_FIELDS];
    GetStoredFields(entry, values);
    if (stored && memcmp(stored->values, values, sizeof values) == 0)
        return true;

    CRegistryKey key;
    if (!key.Create(cosKey, entry.name)) {
        failures.Add("store the rule " + Quoted(entry.name), static_cast<DWORD>(key.LastResult()));
        return false;
    }
    for (int i = 0; i < STORED_FIELDS; ++i) {
        if (stored && stored->values[i] == values[i])
            continue;
        if (!key.WriteDword(STORED_FIELD_NAMES[i], values[i])) {
            failures.Add("store the rule " + Quoted(entry.name), static_cast<DWORD>(key.LastResult()));
            return false;
        }
    }
    return true;
}

} // namespace

void CPriorityRules::LoadPriorities()
{
    StoredRules.clear();
    ForeignSubkeys.clear();
    SwitchStored = false;

    CRegistryKey cos;
    if (!cos.Create(HKEY_LOCAL_MACHINE, COS_KEY_PATH))
        return;

    for (const std::string& name : cos.SubkeyNames()) {
        // A name too long for a rule, or values no rule can hold: not shown,
        // not sent, and never touched.
        uint32_t values[STORED_FIELDS] = {};
        SubkeyRead read = name.size() < COS_NAME_SIZE ? ReadStoredRule(cos, name.c_str(), values) : SubkeyRead::NotARule;
        if (read == SubkeyRead::NotARule) {
            ForeignSubkeys.push_back(name);
            continue;
        }
        PriorityEntry rule = {};
        memcpy(rule.name, name.c_str(), name.size() + 1);
        SetStoredFields(rule, values);
        rule.builtIn = 0;
        if (!LinkNewPriority(rule))
            continue;
        // A subkey that could not be opened is still this opening's to store,
        // but what it holds is not known, so a store writes all of it.
        StoredRule stored = { name, {} };
        if (read == SubkeyRead::Loaded)
            memcpy(stored.values, values, sizeof values);
        else
            memset(stored.values, 0xFF, sizeof stored.values);
        StoredRules.push_back(stored);
    }
    AddBuiltInRules(*this);

    DWORD enabled = 0;
    if (cos.ReadDword("PriorityEnabled", &enabled)) {
        PriorityEnabled = static_cast<int32_t>(enabled);
        DWORD type = 0, size = sizeof enabled;
        SwitchStored = RegQueryValueExA(cos, "PriorityEnabled", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
                       type == REG_DWORD && size == sizeof enabled;
        StoredSwitch = enabled;
    }
}

void StorePriorities(CPriorityRules& rules, CosFailures& failures)
{
    CRegistryKey cos;
    if (!cos.Create(HKEY_LOCAL_MACHINE, COS_KEY_PATH)) {
        failures.Add(std::string("open the key HKEY_LOCAL_MACHINE\\") + COS_KEY_PATH,
                     static_cast<DWORD>(cos.LastResult()));
        return;
    }

    // The switch is stored as it is, not reduced to 0 or 1.
    uint32_t enabled = static_cast<uint32_t>(rules.PriorityEnabled);
    if (!rules.SwitchStored || rules.StoredSwitch != enabled) {
        if (cos.WriteDword("PriorityEnabled", enabled)) {
            rules.SwitchStored = true;
            rules.StoredSwitch = enabled;
        } else {
            failures.Add("store the prioritisation switch", static_cast<DWORD>(cos.LastResult()));
        }
    }

    // Every kept rule is written before any deleted one goes.
    std::map<std::wstring, CPriorityRules::StoredRule*> stored = StoredByName(rules);
    std::set<std::wstring> kept;
    std::vector<CPriorityRules::StoredRule> added;
    for (PriorityEntry* entry = rules.PriorityList; entry; entry = entry->next) {
        std::wstring name = FoldedSubkeyName(entry->name);
        kept.insert(name);
        auto found = stored.find(name);
        CPriorityRules::StoredRule* before = found == stored.end() ? nullptr : found->second;
        CPriorityRules::StoredRule now = { entry->name, {} };
        GetStoredFields(*entry, now.values);
        if (!StoreRule(cos, *entry, before, failures))
            memset(now.values, 0xFF, sizeof now.values);   // not known: the next store writes it all
        if (before)
            memcpy(before->values, now.values, sizeof now.values);
        else
            added.push_back(now);
    }

    for (auto rule = rules.StoredRules.begin(); rule != rules.StoredRules.end();) {
        if (kept.count(FoldedSubkeyName(rule->name.c_str()))) {
            ++rule;
        } else if (cos.DeleteSubkeyTree(rule->name.c_str())) {
            rule = rules.StoredRules.erase(rule);
        } else {
            failures.Add("remove the rule " + Quoted(rule->name.c_str()), static_cast<DWORD>(cos.LastResult()));
            ++rule;
        }
    }
    rules.StoredRules.insert(rules.StoredRules.end(), added.begin(), added.end());
}
