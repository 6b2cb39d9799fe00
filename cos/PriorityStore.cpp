// Loading the rules from the CoS key and storing them back. The rules object
// remembers which subkeys it loaded and what they held, so a store writes
// only the rules that changed, each of them whole, removes only the subkeys of
// rules the user deleted, and leaves every other subkey as it is.
#include "PriorityStore.h"
#include "RegistryKey.h"
#include "RuleJournal.h"
#include <cstring>
#include <map>
#include <set>
#include <string>

const char COS_KEY_PATH[] = "SOFTWARE\\Dravanta\\CoS";

namespace {

RuleFields FieldsOf(const PriorityEntry& rule)
{
    return { { static_cast<uint32_t>(rule.enabled), rule.protocol, rule.rangeStart, rule.rangeEnd,
               static_cast<uint32_t>(rule.priority) } };
}

void SetFields(PriorityEntry& rule, const RuleFields& fields)
{
    rule.enabled = static_cast<int32_t>(fields.values[0]);
    rule.protocol = fields.values[1];
    rule.rangeStart = fields.values[2];
    rule.rangeEnd = fields.values[3];
    rule.priority = static_cast<int32_t>(fields.values[4]);
}

bool SameFields(const RuleFields& a, const RuleFields& b)
{
    return memcmp(a.values, b.values, sizeof a.values) == 0;
}

// A stored value as a rule field: a REG_DWORD, or 0 when it is missing.
// Anything else (text, binary, a longer number) is no rule field.
bool ReadStoredField(const CRegistryKey& key, const char* name, uint32_t* value)
{
    DWORD data = 0;
    LONG result = key.ReadTypedDword(name, &data);
    if (result == ERROR_FILE_NOT_FOUND) {
        *value = 0;
        return true;
    }
    if (result != ERROR_SUCCESS)
        return false;
    *value = data;
    return true;
}

enum class SubkeyRead { Loaded, Unopened, NotARule };

SubkeyRead ReadStoredRule(HKEY cosKey, const char* name, RuleFields& fields)
{
    CRegistryKey key;
    if (key.OpenToRead(cosKey, name) != ERROR_SUCCESS)
        return SubkeyRead::Unopened;
    for (int i = 0; i < STORED_FIELDS; ++i) {
        if (!ReadStoredField(key, STORED_FIELD_NAMES[i], &fields.values[i]))
            return SubkeyRead::NotARule;
    }
    return IsLoadableRule(fields) ? SubkeyRead::Loaded : SubkeyRead::NotARule;
}

// The stored subkeys by their names as the registry compares them.
std::map<std::wstring, PriorityStoreRecord::StoredRule*> StoredByName(CPriorityRules& rules)
{
    std::map<std::wstring, PriorityStoreRecord::StoredRule*> stored;
    for (PriorityStoreRecord::StoredRule& rule : rules.StoreRecord().rules)
        stored[FoldedSubkeyName(rule.name.c_str())] = &rule;
    return stored;
}

bool IsForeignSubkey(const CPriorityRules& rules, const char* name)
{
    std::wstring folded = FoldedSubkeyName(name);
    for (const std::wstring& foreign : rules.StoreRecord().foreignSubkeys) {
        if (FoldedWideName(foreign) == folded)
            return true;
    }
    return false;
}

// A built-in rule that the registry holds already becomes that rule, also when
// the stored name differs in letter case: both would share one subkey. Where
// its subkey holds what no rule can, the page shows the built-in rule, and
// the subkey is left alone until the user changes that rule.
void AddBuiltInRules(CPriorityRules& rules)
{
    for (const PriorityEntry* builtIn = BuiltInPriorities; builtIn->name[0]; ++builtIn) {
        PriorityEntry* stored = nullptr;
        for (PriorityEntry* entry = rules.Entries(); entry && !stored; entry = entry->next) {
            if (IsSameSubkeyName(entry->name, builtIn->name))
                stored = entry;
        }
        if (stored) {
            stored->builtIn = 1;
            continue;
        }
        if (rules.LinkNewPriority(*builtIn) && IsForeignSubkey(rules, builtIn->name))
            rules.StoreRecord().rules.push_back({ builtIn->name, FieldsOf(*builtIn) });
    }
}

// Links a loaded rule at the head of the list and records what its subkey
// holds; storedUnknown when that is not known.
void AddLoadedRule(CPriorityRules& rules, const std::string& name, const RuleFields& fields, bool storedUnknown)
{
    PriorityEntry rule = {};
    if (name.size() >= sizeof rule.name)
        return;
    memcpy(rule.name, name.c_str(), name.size() + 1);
    SetFields(rule, fields);
    rule.builtIn = 0;
    if (!rules.LinkNewPriority(rule))
        return;
    PriorityStoreRecord::StoredRule stored = { name, fields };
    if (storedUnknown)
        memset(stored.fields.values, 0xFF, sizeof stored.fields.values);
    rules.StoreRecord().rules.push_back(stored);
}

} // namespace

void CPriorityRules::LoadPriorities()
{
    m_store = {};

    // The key is made when it is missing, as far as the user may; the load
    // itself needs to read only.
    CRegistryKey writable;
    m_canStore = writable.Create(HKEY_LOCAL_MACHINE, COS_KEY_PATH);
    CRegistryKey cos;
    if (cos.OpenToRead(HKEY_LOCAL_MACHINE, COS_KEY_PATH) != ERROR_SUCCESS)
        return;

    // What a store that was cut short staged is the rule it was storing:
    // finished where the user may write, and taken as it is wherever it is
    // still staged, so that every user sees the same rules.
    if (m_canStore)
        CRuleJournal(writable).FinishPending();
    std::map<std::wstring, StagedRule> pending = CRuleJournal(cos).Pending();

    for (const std::wstring& subkey : cos.WideSubkeyNames()) {
        // A name outside the code page, a name too long for a rule, or values
        // no rule can hold: not shown, not sent, and never touched.
        std::string name;
        RuleFields fields = {};
        SubkeyRead read = SubkeyRead::NotARule;
        bool usableName = ToCodePage(subkey, name) && name.size() < COS_NAME_SIZE;
        if (usableName)
            read = ReadStoredRule(cos, name.c_str(), fields);
        auto staged = pending.find(FoldedWideName(subkey));
        bool fromJournal = usableName && staged != pending.end();
        if (fromJournal) {
            fields = staged->second.fields;
            read = SubkeyRead::Loaded;
        }
        if (staged != pending.end())
            pending.erase(staged);
        if (read == SubkeyRead::NotARule) {
            m_store.foreignSubkeys.push_back(subkey);
            continue;
        }
        // A subkey that could not be opened, or one its staged rule has not
        // reached yet, is still this opening's to store, but what it holds
        // is not known, so a store writes it.
        AddLoadedRule(*this, name, fields, read == SubkeyRead::Unopened || fromJournal);
    }
    // Rules whose store was cut short before their subkey was made.
    for (const auto& [foldedName, entry] : pending)
        AddLoadedRule(*this, entry.name, entry.fields, true);
    AddBuiltInRules(*this);

    DWORD enabled = 0;
    if (cos.ReadDword("PriorityEnabled", &enabled)) {
        m_enabled = static_cast<int32_t>(enabled);
        // Only a true REG_DWORD counts as stored: anything else is written anew.
        DWORD stored = 0;
        m_store.switchStored = cos.ReadTypedDword("PriorityEnabled", &stored) == ERROR_SUCCESS;
        m_store.storedSwitch = enabled;
    }
}

CosFailures::Stored StorePriorities(CPriorityRules& rules, CosFailures& failures)
{
    CRegistryKey cos;
    if (!cos.Create(HKEY_LOCAL_MACHINE, COS_KEY_PATH)) {
        failures.Add(std::string("open the key HKEY_LOCAL_MACHINE\\") + COS_KEY_PATH,
                     static_cast<DWORD>(cos.LastResult()));
        return CosFailures::Stored::Nothing;
    }
    const size_t failedBefore = failures.steps.size();

    // The switch is stored as it is, not reduced to 0 or 1.
    uint32_t enabled = static_cast<uint32_t>(rules.Enabled());
    if (!rules.StoreRecord().switchStored || rules.StoreRecord().storedSwitch != enabled) {
        if (cos.WriteDword("PriorityEnabled", enabled)) {
            rules.StoreRecord().switchStored = true;
            rules.StoreRecord().storedSwitch = enabled;
        } else {
            failures.Add("store the prioritisation switch", static_cast<DWORD>(cos.LastResult()));
        }
    }

    // Every kept rule is written before any deleted one goes. A rule is
    // written whole whenever it differs from what was loaded, so a subkey
    // that changed or went since the load never ends up with a blend.
    std::map<std::wstring, PriorityStoreRecord::StoredRule*> stored = StoredByName(rules);
    std::set<std::wstring> kept;
    std::vector<PriorityStoreRecord::StoredRule> added;
    CRuleJournal journal(cos);
    for (PriorityEntry* entry = rules.Entries(); entry; entry = entry->next) {
        std::wstring name = FoldedSubkeyName(entry->name);
        kept.insert(name);
        auto found = stored.find(name);
        PriorityStoreRecord::StoredRule* before = found == stored.end() ? nullptr : found->second;
        PriorityStoreRecord::StoredRule now = { entry->name, FieldsOf(*entry) };
        if (before && SameFields(before->fields, now.fields))
            continue;
        if (!journal.StoreWhole(entry->name, now.fields, failures))
            memset(now.fields.values, 0xFF, sizeof now.fields.values);   // not known: the next store writes it
        if (before)
            before->fields = now.fields;
        else
            added.push_back(now);
    }

    for (auto rule = rules.StoreRecord().rules.begin(); rule != rules.StoreRecord().rules.end();) {
        if (kept.count(FoldedSubkeyName(rule->name.c_str()))) {
            ++rule;
        } else if (cos.DeleteSubkeyTree(rule->name.c_str())) {
            journal.RetireRemovedRule(rule->name);
            rule = rules.StoreRecord().rules.erase(rule);
        } else {
            failures.Add("remove the rule \"" + rule->name + "\"", static_cast<DWORD>(cos.LastResult()));
            ++rule;
        }
    }
    rules.StoreRecord().rules.insert(rules.StoreRecord().rules.end(), added.begin(), added.end());
    return failures.steps.size() == failedBefore ? CosFailures::Stored::Everything : CosFailures::Stored::Partly;
}
