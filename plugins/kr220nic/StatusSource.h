// The facts of one of the plug-in's adapters for its Status sections, read
// from the system and the plug-in's records now, with the plug-in's own
// texts (test names, failures, advice) in UTF-8.
#pragma once
#include "StatusReport.h"

// False when there is no adapter with that number.
bool ReadStatusFacts(int card, StatusFacts& facts);
// The last run of adapter number card, its tests named.
RunReport RunReportOf(int card);
// A string of the plug-in's table in UTF-8; empty when there is none.
std::string ModuleTextUtf8(UINT id);
