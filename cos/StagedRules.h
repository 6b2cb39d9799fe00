// A rule is stored whole or not at all. Its five values are first staged as
// one value of the CoS key (a single registry write, which happens whole or
// not at all), then written into the rule's subkey, and the staged value goes
// last. Wherever a store is cut short, the next load finishes what was staged
// and the rule's subkey holds its old values or its new ones, never a blend.
// The subkey keeps the format the driver and older versions read.
#pragma once
#include "CosFailures.h"
#include "PriorityList.h"
#include "RegistryKey.h"
#include <map>
#include <string>

// The values of a rule subkey, in the order of a rule's stored fields.
extern const char* const STORED_FIELD_NAMES[STORED_FIELDS];

// Writes the rule into its subkey of the CoS key, all five values; slot
// numbers the staged value among those of one store. False, with the failure
// added, when it could not; a rule that may be half-written stays staged for
// the next load to finish.
bool StoreRuleWhole(const CRegistryKey& cos, int slot, const std::string& name, const RuleFields& fields,
                    CosFailures& failures);

// The staged rules an interrupted store left, by rule name.
std::map<std::string, RuleFields> ReadStagedRules(const CRegistryKey& cos);

// Writes each staged rule into its subkey and removes what was staged: the
// step an interrupted store did not finish.
void FinishStagedRules(const CRegistryKey& cos);
