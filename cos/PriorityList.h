// Class-of-service rules in memory: the rule record, the global rule list and
// its switches, the built-in rules, and the rewriting of the list into the
// form the adapter driver takes. Plain data: no window and no registry here.
#pragma once
#include <cstdint>

constexpr uint32_t COS_PROTO_TCP = 1;
constexpr uint32_t COS_PROTO_UDP = 2;
constexpr uint32_t COS_PROTO_IPX = 4;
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

// The rules, newest first; each entry is a heap block owned by the list.
extern PriorityEntry* PriorityList;
// Prioritisation as a whole: nonzero is on.
extern int32_t PriorityEnabled;
// The one rule that the Priorities page and the rule dialog hand each other.
extern PriorityEntry EditEntry;
// The next row id the Priorities page hands out; never reset.
extern int32_t NextEntryId;
// The built-in rules, ended by a record whose name is empty.
extern const PriorityEntry BuiltInPriorities[];

// True when a rule of exactly this name (byte for byte) is in the list.
bool IsPriorityNameUsed(const char* name);
// True when a rule's name equals this one with letter case ignored: such two
// names would share one registry subkey.
bool IsPriorityNameUsedIgnoringCase(const char* name);
// The first entry with this row id, or null.
PriorityEntry* FindPriorityById(int32_t id);
// A heap copy of entry linked at the head of the list; null when out of memory.
PriorityEntry* LinkNewPriority(const PriorityEntry& entry);
// Unlinks entry from the list and frees it.
void DeletePriority(PriorityEntry* entry);
// Frees every entry; the list is empty afterwards.
void FreePriorities();

// Rewrites the list into the driver's form: only switched-on rules, one
// protocol each, ranges of one protocol merged, oldest rule first.
void NormalizePriorities();
// The step of NormalizePriorities that gives each protocol of a rule its own
// entry; list holds the rules to split, the result replaces it.
PriorityEntry* SplitByProtocol(PriorityEntry* list);
