/*
 * Counts an adapter's tests by walking their names and turns a result code into its text: zero,
 * high-bit and plug-in codes take separate paths.
 */
#include "TestResults.h"
#include "ModuleState.h"
#include "NicCard.h"

namespace {

const UINT HIGH_BIT = 0x80000000u;

} // namespace

int CountTests(CNicCard* card)
{
    int count = 0;
    while (count < NIC_LIST_LIMIT && card->GetTestName(count) != 0)
        ++count;
    return count;
}

bool TestListIsCut(CNicCard* card)
{
    // CountTests asks 0 to 999 at most, so index 1000 is the first it leaves out.
    return card->GetTestName(NIC_LIST_LIMIT) != 0;
}

CString TestResultText(UINT result, CNicCard* card)
{
    if (result == 0)
        return "Diagnostic test passed.";
    if (result & HIGH_BIT) {
        CString own = AfxLoadString(result & ~HIGH_BIT);
        return own.IsEmpty() ? CString("Cannot load erro string") : own;
    }
    if (!card)
        return "Cannot find nic.";
    CString text;
    card->LoadDllString(text, result);
    return text;
}
