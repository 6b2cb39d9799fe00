// A rule is stored whole or not at all, also when stores of several openings
// meet or are cut short. Before a store writes a rule's subkey it stages the
// rule as one value of the CoS key (a single registry write, which happens
// whole or not at all); once the subkey holds the rule whole, every older
// staged entry of that rule goes, the store's own last. What a store that was
// cut short left staged is what it meant: the loads take it, and a writable
// load finishes it. The subkey keeps the format the driver and older
// versions read.
#pragma once
#include "CosFailures.h"
#include "PriorityList.h"
#include "RegistryKey.h"
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The values of a rule subkey, in the order of a rule's stored fields.
extern const char* const STORED_FIELD_NAMES[STORED_FIELDS];

// True when the fields are values a rule can hold: the page shows them as
// they are, and the driver takes them.
bool IsLoadableRule(const RuleFields& fields);
// True when name is one the rule dialog takes: not empty, short enough for
// a rule, no backslash, and the name of exactly one subkey.
bool IsValidRuleName(const std::string& name);

// When an entry was staged; later entries compare greater. Entries of one
// store are unique to it (its process and a count of its own).
struct StagedOrder {
    ULONGLONG time = 0;   // a FILETIME as a number
    DWORD process = 0;
    DWORD count = 0;
    bool operator<(const StagedOrder& other) const;
};

// One staged entry that decodes to a rule the page could have stored.
struct StagedRule {
    std::string valueName;   // the CoS key's value that holds it
    StagedOrder order;
    std::string name;
    RuleFields fields;
};

// The journal of the CoS key: the one reader and writer of staged entries.
// It reads the entries once, at its first use, and keeps them up to date
// with its own changes: one object serves one load or one store.
class CRuleJournal {
public:
    explicit CRuleJournal(const CRegistryKey& cos) : m_cos(cos) {}

    // The newest staged entry of each rule, by its name as the registry
    // compares subkey names. Values that decode to no rule are not listed,
    // and nothing here ever writes or removes them.
    std::map<std::wstring, StagedRule> Pending();

    // Writes the rule into its subkey, all five values, through a staged
    // entry. False, with the failure added, when it could not; a rule that
    // may be half-written stays staged for the next load to finish.
    bool StoreWhole(const std::string& name, const RuleFields& fields, CosFailures& failures);
    // After a rule's subkey was removed: its entries staged until now go, so
    // none of them brings the rule back.
    void RetireRemovedRule(const std::string& name);
    // Writes each pending rule into its subkey and retires the entries it
    // supersedes: the step a store that was cut short did not finish. A rule
    // that cannot be written now stays staged for a later load.
    void FinishPending();

private:
    // The entries, oldest first.
    std::vector<StagedRule>& Entries();
    // Removes the rule's entries staged up to order, oldest first.
    void RetireUpTo(const std::wstring& foldedName, const StagedOrder& order);

    const CRegistryKey& m_cos;
    bool m_read = false;
    std::vector<StagedRule> m_entries;
};
