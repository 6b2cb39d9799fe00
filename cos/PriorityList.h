// Class-of-service rules in memory: the rule record, the rules of one opening
// of the main dialog with their switches, the built-in rules, and the
// rewriting of the list into the form the adapter driver takes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t COS_PROTO_TCP = 1;
constexpr uint32_t COS_PROTO_UDP = 2;
constexpr uint32_t COS_PROTO_IPX = 4;
constexpr uint32_t COS_PROTO_ALL = COS_PROTO_TCP | COS_PROTO_UDP | COS_PROTO_IPX;
constexpr uint32_t COS_PORT_MAX = 65535;
constexpr uint32_t COS_PRIORITY_MAX = 7;
constexpr int COS_NAME_SIZE = 128;   // a rule name holds at most 127 characters

// One rule. The name is also the name of the rule's registry subkey.
struct PriorityEntry {
    PriorityEntry* next;
    char name[COS_NAME_SIZE];
    uint8_t accepted;   // set by the rule dialog's OK
    uint8_t builtIn;    // a built-in rule: never deleted, only its priority changes
    int32_t id;         // item data of the rule's row on the Priorities page
    uint32_t protocol;  // COS_PROTO_ bits
    uint32_t rangeStart;
    uint32_t rangeEnd;
    int32_t priority;
    int32_t enabled;
};

// A rule's stored fields, in the order of the values of its subkey.
constexpr int STORED_FIELDS = 5;
struct RuleFields {
    uint32_t values[STORED_FIELDS];   // Enabled, Protocol, RangeStart, RangeEnd, Priority
};

// The built-in rules, ended by a record whose name is empty.
extern const PriorityEntry BuiltInPriorities[];

// A rule name, kept in the ANSI code page, as the registry holds it.
std::wstring FromCodePage(const char* name);
// A rule name as the registry compares subkey names: in Unicode, upper-cased
// across the whole ANSI code page.
std::wstring FoldedSubkeyName(const char* name);
// The same for a name as the registry holds it.
std::wstring FoldedWideName(std::wstring name);
// The registry's name of a subkey in the ANSI code page, in which rule names
// are kept; false when it has characters the code page lacks, so that the
// 8-bit name would stand for another subkey.
bool ToCodePage(const std::wstring& subkey, std::string& name);
// True when the registry would take the two names as one subkey name.
bool IsSameSubkeyName(const char* a, const char* b);

// What the CoS key holds, as this opening last read or wrote it: kept by the
// store (PriorityStore.cpp), so that OK writes only what changed and never
// touches what it did not load.
struct PriorityStoreRecord {
    // A subkey of the CoS key and the stored values it was loaded with.
    struct StoredRule {
        std::string name;
        RuleFields fields;
    };
    // The rule subkeys this opening loaded or stored, as they are stored now.
    std::vector<StoredRule> rules;
    // Subkeys of the CoS key that hold no rule this program can show, named
    // as the registry holds them; never touched.
    std::vector<std::wstring> foreignSubkeys;
    // The stored switch; absent when the value is missing.
    bool switchStored = false;
    uint32_t storedSwitch = 0;
};

// The rules of one opening of the main dialog. The dialog owns the object and
// hands it to the Priorities page, the rule dialog and the apply; each
// opening starts from the registry and nothing outlives it.
class CPriorityRules {
public:
    CPriorityRules() = default;
    CPriorityRules(const CPriorityRules&) = delete;
    CPriorityRules& operator=(const CPriorityRules&) = delete;
    ~CPriorityRules() { FreePriorities(); }

    // Whether this opening shows the Priorities page: only then does OK
    // store the rules and write the driver parameters. Decided afresh by
    // each opening.
    bool PageShown() const { return m_pageShown; }
    void SetPageShown(bool shown) { m_pageShown = shown; }

    // The rules, newest first; each entry is a heap block owned by the list.
    PriorityEntry* Entries() const { return m_entries; }
    // Prioritisation as a whole: nonzero is on.
    int32_t Enabled() const { return m_enabled; }
    void SetEnabled(int32_t enabled) { m_enabled = enabled; }
    // A row id for the Priorities page, new in this opening.
    int32_t TakeRowId() { return m_nextRowId++; }

    // True when the name would share a registry subkey with a rule of the
    // list or with a stored rule that was not loaded.
    bool IsPriorityNameUsedIgnoringCase(const char* name) const;
    // The first entry with this row id, or null.
    PriorityEntry* FindPriorityById(int32_t id) const;
    // A heap copy of entry linked at the head of the list; null when out of memory.
    PriorityEntry* LinkNewPriority(const PriorityEntry& entry);
    // Unlinks entry from the list and frees it.
    void DeletePriority(PriorityEntry* entry);
    // Frees every entry; the list is empty afterwards.
    void FreePriorities();

    // A copy of the list in the driver's form: only switched-on rules, one
    // protocol each, ranges of one protocol merged, oldest rule first. The
    // list itself stays as the page shows it, so a failed OK loses nothing.
    PriorityEntry* NormalizedCopy() const;

    // Fills the (empty) list from the CoS key and the built-in rules and reads
    // the switch, with read access only. Stored rules that no rule can hold
    // are left out, and left alone by every later store. What an interrupted
    // store left staged is finished first, where the user may write.
    void LoadPriorities();
    // False when the user may read the stored rules but not change them.
    bool CanStore() const { return m_canStore; }

    // What the CoS key holds as this opening last saw it.
    PriorityStoreRecord& StoreRecord() { return m_store; }
    const PriorityStoreRecord& StoreRecord() const { return m_store; }

private:
    bool m_pageShown = false;
    PriorityEntry* m_entries = nullptr;
    int32_t m_enabled = 1;
    int32_t m_nextRowId = 0;
    bool m_canStore = true;
    PriorityStoreRecord m_store;
};

// Frees a chain of entries such as NormalizedCopy gives.
void FreePriorityChain(PriorityEntry* list);
// The step of the normalising that gives each protocol of a rule its own
// entry; list holds the rules to split, the result replaces it.
PriorityEntry* SplitByProtocol(PriorityEntry* list);
