// What a diagnostic run comes to, for the Diagnostics page and the
// command-line program alike: how many tests an adapter has, and the text of
// a run's result.
#pragma once
#include "String.h"
#include <windows.h>

class CNicCard;

// The result of a run that was stopped: string 23 of the program.
constexpr UINT TEST_ABORTED = 0x80000017u;

// The number of tests the adapter has: TestName is asked from 0 on until it
// gives 0, but never past NIC_LIST_LIMIT. Throws CDiagErr when the plug-in
// reports a failure.
int CountTests(CNicCard* card);
// True when the adapter names more tests than a run takes (NIC_LIST_LIMIT).
// Throws CDiagErr when the plug-in reports a failure.
bool TestListIsCut(CNicCard* card);

// The text that tells a run's result, as the Diagnostics page shows it:
// "Diagnostic test passed.", the program's own string for a result with the
// high bit set, or the plug-in string of card, the adapter the run started on
// (not the one selected now). Throws CDiagErr when the plug-in has no such string.
CString TestResultText(UINT result, CNicCard* card);
