// The registry store of the rules: the CoS key with one subkey per rule and
// the "PriorityEnabled" switch. Loading is CPriorityRules::LoadPriorities.
#pragma once
#include "CosFailures.h"
#include "PriorityList.h"

// The CoS key under HKEY_LOCAL_MACHINE.
extern const char COS_KEY_PATH[];

// Stores the rules of the list, switched on or off, and the switch. Every rule
// is written first, and only then are the subkeys of rules the user deleted
// removed, so an interrupted store never holds fewer of the kept rules than
// before. Only rules that differ from what is stored are written, each whole,
// and subkeys that were not loaded are never touched. What fails is added to
// failures; the result tells what was stored.
CosFailures::Stored StorePriorities(CPriorityRules& rules, CosFailures& failures);
