// The rules' registry store, as openings of the dialog use it: a load (by a
// user who may write, which finishes what a cut-short store staged, or by one
// who may only read, which shows it), the user's changes, and OK's store,
// which may be refused a write or cut short at any change, and which another
// opening's store may have met. Whatever happened, every load then shows
// each rule as it was before or as one of the stores meant it, never a
// blend; both users see the same rules; rules the program cannot show are
// never touched; a store that went through leaves exactly what it meant and
// nothing for the next load to finish or the next store to write.
//
// The input: the CoS key (a count of subkeys, each a name and its values; the
// switch; up to 4 raw values of the key, such as staged entries), a byte of
// flags (bit 0: the user may write; bit 1: values listed newest first; bit
// 2: a second opening stores first), the changes of the opening (then those
// of the second one and the change its store is cut short at), the change at
// which the opening's store is cut short (0: every cut, one after another),
// and the change that is refused (0: none).
#include "FuzzInput.h"
#include "FuzzRules.h"
#include "PriorityList.h"
#include "PriorityStore.h"
#include "RegistryView.h"
#include "StandIn.h"
#include <cstring>
#include <optional>
#include <set>

namespace {

using standin::registry::Snapshot;

const char* const FIELD_NAMES[STORED_FIELDS] = { "Enabled", "Protocol", "RangeStart", "RangeEnd", "Priority" };
const size_t MOST_SUBKEYS = 8;
const size_t MOST_CHANGES = 6;

// Names that meet: in another letter case, beyond ASCII, a built-in rule's,
// as long as a rule's name may be, and longer up to the longest a key name may be.
const std::string NAMES[] = {
    "Game", "GAME", "game", "ALL-UDP", "all-udp", "NETBIOS", "Web", "\xC9TAPE", "\xE9tape", "\xFF\x9F",
    std::string(127, 'n'), std::string(127, 'N'), std::string(128, 'n'), std::string(255, 'x'),
};

struct Fields {
    uint32_t values[STORED_FIELDS];
    bool operator==(const Fields& other) const { return memcmp(values, other.values, sizeof values) == 0; }
};

// What a load shows: each rule by its name as the registry compares names,
// and the switch.
struct View {
    std::map<std::string, Fields> rules;
    int32_t enabled;
    std::map<std::string, std::string> names;   // the names as shown, for messages
    bool operator==(const View& other) const { return rules == other.rules && enabled == other.enabled; }
};

Fields FieldsOf(const PriorityEntry& entry)
{
    return { { static_cast<uint32_t>(entry.enabled), entry.protocol, entry.rangeStart, entry.rangeEnd,
               static_cast<uint32_t>(entry.priority) } };
}

View ViewOf(const CPriorityRules& rules)
{
    View view = { {}, rules.Enabled(), {} };
    for (const PriorityEntry* entry = rules.Entries(); entry; entry = entry->next) {
        std::string folded = FoldedName(entry->name);
        FUZZ_CHECK(!view.rules.count(folded), "the rule \"%s\" is shown twice", entry->name);
        view.rules[folded] = FieldsOf(*entry);
        view.names[folded] = entry->name;
    }
    return view;
}

std::string Describe(const std::optional<Fields>& fields)
{
    if (!fields)
        return "absent";
    std::string text;
    for (uint32_t value : fields->values)
        text += std::to_string(value) + " ";
    return text;
}

// A load of the registry as it is now, by a user who may write or not.
View Load(bool writable, bool* canStore = nullptr)
{
    standin::registry::SetWritable(writable);
    CPriorityRules rules;
    rules.LoadPriorities();
    standin::registry::SetWritable(true);
    if (canStore)
        *canStore = rules.CanStore();
    return ViewOf(rules);
}

std::string NameFrom(CFuzzInput& input)
{
    uint8_t choice = input.Byte();
    return choice < std::size(NAMES) ? NAMES[choice] : input.Text();
}

// The CoS key as the input has it.
void MakeCosKey(CFuzzInput& input)
{
    const std::wstring cos = Wide(COS_KEY_PATH);
    standin::registry::PutKey(cos);
    for (size_t count = input.Byte() % (MOST_SUBKEYS + 1); count > 0; --count) {
        std::string name = NameFrom(input);
        // A subkey name holds no backslash, and the 8-bit calls end it at a NUL.
        name = name.substr(0, name.find('\0'));
        std::wstring wide = Wide(name);
        for (wchar_t& c : wide) {
            if (c == L'\\')
                c = 0x03A9;   // a letter that code page 1252 lacks
        }
        if (wide.empty() || wide.size() > 255)
            continue;
        std::wstring path = cos + L"\\" + wide;
        standin::registry::PutKey(path);
        uint8_t present = input.Byte();
        for (int i = 0; i < STORED_FIELDS; ++i) {
            if (!(present & 1 << i))
                continue;
            // Mostly a number a rule can hold; sometimes another type or size.
            uint8_t kind = input.Byte();
            uint32_t value = kind & 0x80 ? input.U32() : input.Byte() % 8;
            std::string data(reinterpret_cast<const char*>(&value), kind & 0x40 ? 2 : 4);
            standin::registry::PutValue(path, Wide(FIELD_NAMES[i]), kind & 0x20 ? REG_BINARY : REG_DWORD, data);
        }
    }
    uint8_t switchKind = input.Byte();
    if (switchKind & 1) {
        uint32_t value = input.Byte();
        standin::registry::PutValue(cos, L"PriorityEnabled", switchKind & 2 ? REG_SZ : REG_DWORD,
                                    std::string(reinterpret_cast<const char*>(&value), 4));
    }
    for (size_t count = input.Byte() % 5; count > 0; --count) {
        std::string name = input.Text();
        DWORD type = input.Byte() % 12;
        // A length of 255 stands for a staged rule's form: five values, a name, the NUL.
        uint8_t length = input.Byte();
        std::string data = length == 0xFF ? input.Bytes(20) + NameFrom(input) + '\0' : input.Bytes(length);
        standin::registry::PutValue(cos, Wide(name.substr(0, name.find('\0'))), type, data);
    }
}

// The user's changes, as the page and the rule dialog allow them: a rule's
// values within their ranges (of a built-in rule the priority only), a rule
// deleted (not a built-in one), a rule added under a name no rule and no
// subkey has, the switch.
struct Change {
    uint8_t kind, which;
    std::string name;
    Fields fields;
};

std::vector<Change> ReadChanges(CFuzzInput& input)
{
    std::vector<Change> changes;
    for (size_t count = input.Byte() % (MOST_CHANGES + 1); count > 0; --count) {
        Change change = { static_cast<uint8_t>(input.Byte() % 4), input.Byte(), {}, {} };
        if (change.kind == 2)
            change.name = NameFrom(input);
        uint32_t start = input.U16();
        change.fields = { { input.Byte() & 1u, 1u + input.Byte() % 7, start,
                            std::min<uint32_t>(start + input.U16(), COS_PORT_MAX), input.Byte() % 8u } };
        changes.push_back(change);
    }
    return changes;
}

void MakeChanges(CPriorityRules& rules, const std::vector<Change>& changes)
{
    for (const Change& change : changes) {
        size_t count = 0;
        for (PriorityEntry* entry = rules.Entries(); entry; entry = entry->next)
            ++count;
        PriorityEntry* entry = rules.Entries();
        for (size_t i = 0; count && i < change.which % count; ++i)
            entry = entry->next;
        switch (change.kind) {
        case 0:
            if (!entry)
                break;
            if (!entry->builtIn) {
                entry->enabled = static_cast<int32_t>(change.fields.values[0]);
                entry->protocol = change.fields.values[1];
                entry->rangeStart = change.fields.values[2];
                entry->rangeEnd = change.fields.values[3];
            }
            entry->priority = static_cast<int32_t>(change.fields.values[4]);
            break;
        case 1:
            if (entry && !entry->builtIn)
                rules.DeletePriority(entry);
            break;
        case 2: {
            const std::string& name = change.name;
            if (name.empty() || name.size() >= COS_NAME_SIZE || name.find('\\') != std::string::npos ||
                name.find('\0') != std::string::npos || rules.IsPriorityNameUsedIgnoringCase(name.c_str()))
                break;
            PriorityEntry added = {};
            memcpy(added.name, name.c_str(), name.size() + 1);
            added.accepted = 1;
            added.enabled = static_cast<int32_t>(change.fields.values[0]);
            added.protocol = change.fields.values[1];
            added.rangeStart = change.fields.values[2];
            added.rangeEnd = change.fields.values[3];
            added.priority = static_cast<int32_t>(change.fields.values[4]);
            rules.LinkNewPriority(added);
            break;
        }
        case 3: rules.SetEnabled(rules.Enabled() ? 0 : 1); break;
        }
    }
}

// The subkeys a load left alone, with what they hold.
std::map<std::string, std::map<std::string, StoredValue>> ForeignSubkeys(const CPriorityRules& rules)
{
    std::map<std::string, std::map<std::string, StoredValue>> foreign;
    for (const std::wstring& subkey : rules.StoreRecord().foreignSubkeys) {
        bool lost = false;
        std::string name;
        for (wchar_t c : subkey) {
            lost = lost || c > 0xFF;
            name += static_cast<char>(c);
        }
        if (!lost)
            foreign[name] = ReadKeyValues(std::string(COS_KEY_PATH) + "\\" + name);
    }
    return foreign;
}

// Every rule as one of the allowed states: as before, or as a store meant it.
void CheckEachRule(const View& view, const std::vector<const View*>& allowed, const char* when)
{
    std::set<std::string> names;
    for (const View* state : allowed)
        for (const auto& [name, fields] : state->rules)
            names.insert(name);
    for (const auto& [name, fields] : view.rules)
        names.insert(name);
    for (const std::string& name : names) {
        auto shown = view.rules.find(name);
        std::optional<Fields> now;
        if (shown != view.rules.end())
            now = shown->second;
        bool known = false;
        std::string choices;
        for (const View* state : allowed) {
            auto meant = state->rules.find(name);
            std::optional<Fields> fields;
            if (meant != state->rules.end())
                fields = meant->second;
            known = known || fields == now;
            choices += " [" + Describe(fields) + "]";
        }
        FUZZ_CHECK(known, "%s: the rule \"%s\" is shown as [%s], none of%s", when, name.c_str(),
                   Describe(now).c_str(), choices.c_str());
    }
    bool switchKnown = false;
    for (const View* state : allowed)
        switchKnown = switchKnown || state->enabled == view.enabled;
    FUZZ_CHECK(switchKnown, "%s: the switch is %d, as no store meant it", when, view.enabled);
}

// Both users see the same rules, and a second writable load has nothing left
// to finish.
View CheckLoads(const std::vector<const View*>& allowed, const char* when)
{
    View readOnly = Load(false);
    View writable = Load(true);
    FUZZ_CHECK(readOnly == writable, "%s: a user who may only read sees other rules than one who may write", when);
    CheckEachRule(writable, allowed, when);
    unsigned long changes = standin::registry::ChangeCount();
    FUZZ_CHECK(Load(true) == writable, "%s: a second load shows other rules", when);
    FUZZ_CHECK(standin::registry::ChangeCount() == changes, "%s: a second load had something left to finish", when);
    FUZZ_CHECK(Load(false) == writable, "%s: after the load, a user who may only read sees other rules", when);
    return writable;
}

// The registry refuses changes from the cut on (the process died there) and
// the one refused change.
void GateChanges(unsigned long cut, unsigned long refused, unsigned long* counted)
{
    *counted = 0;
    standin::registry::SetChangeGate([=](const standin::registry::Change&) -> LONG {
        ++*counted;
        return (cut && *counted >= cut) || *counted == refused ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
    });
}

struct Scenario {
    Snapshot start;
    bool second;
    std::vector<Change> changes, secondChanges;
    unsigned long secondCut, refused;
};

// One run: the opening loads; the second opening (if any) loads, changes and
// stores, cut short; the opening changes and stores, cut short at cut (0:
// not) with one change refused. Returns how many changes its store made or tried.
unsigned long Run(const Scenario& scenario, unsigned long cut)
{
    standin::registry::Restore(scenario.start);
    CPriorityRules rules;
    rules.LoadPriorities();
    View before = ViewOf(rules);
    auto foreign = ForeignSubkeys(rules);
    if (!rules.CanStore())
        return 0;

    View secondMeant = before;
    if (scenario.second) {
        CPriorityRules other;
        other.LoadPriorities();
        MakeChanges(other, scenario.secondChanges);
        secondMeant = ViewOf(other);
        unsigned long counted = 0;
        GateChanges(scenario.secondCut, 0, &counted);
        CosFailures failures;
        StorePriorities(other, failures);
        standin::registry::SetChangeGate(nullptr);
    }

    MakeChanges(rules, scenario.changes);
    View meant = ViewOf(rules);
    unsigned long counted = 0;
    GateChanges(cut, scenario.refused, &counted);
    CosFailures failures;
    CosFailures::Stored stored = StorePriorities(rules, failures);
    standin::registry::SetChangeGate(nullptr);
    bool whole = !(cut && counted >= cut) && !(scenario.refused && counted >= scenario.refused);
    FUZZ_CHECK(!whole || (failures.Empty() && stored == CosFailures::Stored::Everything),
               "a store that every write went through reports a failure");

    std::vector<const View*> allowed = { &before, &meant };
    if (scenario.second)
        allowed.push_back(&secondMeant);
    View shown = CheckLoads(allowed, cut ? "after a store cut short" : "after a store");
    // A subkey that holds no rule stays as it is, unless it has a built-in
    // rule's name and a store changed that rule.
    for (const auto& [name, values] : foreign) {
        std::string folded = FoldedName(name);
        bool changed = false;
        for (const View* state : allowed)
            changed = changed || state->rules.count(folded) != before.rules.count(folded) ||
                      (before.rules.count(folded) && !(state->rules.at(folded) == before.rules.at(folded)));
        FUZZ_CHECK(changed || ReadKeyValues(std::string(COS_KEY_PATH) + "\\" + name) == values,
                   "the subkey \"%s\", which holds no rule, was touched", name.c_str());
    }

    if (!cut && !scenario.second) {
        if (whole) {
            FUZZ_CHECK(shown == meant, "a store that went through did not store what the page showed");
        } else {
            // OK once more, with every write allowed, stores the rest.
            CosFailures again;
            StorePriorities(rules, again);
            FUZZ_CHECK(again.Empty(), "the second OK failed: %s", again.steps[0].what.c_str());
            FUZZ_CHECK(CheckLoads({ &meant }, "after OK once more") == meant,
                       "OK once more did not store what the page showed");
        }
        // A store with nothing new writes nothing.
        unsigned long changes = standin::registry::ChangeCount();
        CosFailures nothing;
        StorePriorities(rules, nothing);
        FUZZ_CHECK(standin::registry::ChangeCount() == changes, "a store with nothing new made %lu changes",
                   standin::registry::ChangeCount() - changes);
    }
    return counted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInput input(data, size);
    standin::Reset();
    MakeCosKey(input);
    uint8_t flags = input.Byte();
    standin::registry::SetValuesListedNewestFirst(flags & 2);

    Scenario scenario;
    scenario.start = standin::registry::Save();
    scenario.second = flags & 4;
    scenario.changes = ReadChanges(input);
    if (scenario.second) {
        scenario.secondChanges = ReadChanges(input);
        scenario.secondCut = input.Byte();
    }
    unsigned long cut = input.Byte();
    scenario.refused = input.Byte();

    if (!(flags & 1)) {
        // A user who may only read: sees what one who may write would see.
        bool canStore = true;
        View readOnly = Load(false, &canStore);
        FUZZ_CHECK(!canStore, "a user who may only read may store");
        standin::registry::Restore(scenario.start);
        View writable = Load(true);
        FUZZ_CHECK(readOnly == writable, "a user who may only read sees other rules than one who may write");
        return 0;
    }
    if (cut) {
        Run(scenario, cut);
        return 0;
    }
    // Every cut, from before the store's first change to after its last.
    unsigned long changes = Run(scenario, 0);
    for (unsigned long at = 1; at <= changes; ++at)
        Run(scenario, at);
    return 0;
}
