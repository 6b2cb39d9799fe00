// The registry store of the rules: the CoS key with one subkey per rule and
// the "PriorityEnabled" switch.
#pragma once

// The CoS key under HKEY_LOCAL_MACHINE.
extern const char COS_KEY_PATH[];

// Fills the (empty) rule list from the CoS key and the built-in rules and
// reads the switch. With no CoS key the list stays empty.
void LoadPriorities();

// Replaces the stored rules with the rules of the list, switched on or off,
// and stores the switch. Returns false when the CoS key does not open.
bool StorePriorities();
