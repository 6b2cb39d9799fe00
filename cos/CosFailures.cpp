/*
 * Turns what one OK could not do into the text shown to the user. The full message lists the
 * failed steps with the system's reasons, adds a paragraph for each condition that applies, and
 * ends with the choices left. The note on cut entries is a function of its own, so it can also be
 * shown without the list.
 */
#include "CosFailures.h"
#include "SystemText.h"

namespace {

// The system's own text for an error code, or its number.
std::string SystemReason(DWORD error)
{
    std::string reason = SystemErrorText(error);
    return reason.empty() ? "error " + std::to_string(error) : reason;
}

} // namespace

std::string DescribeCosFailures(const CosFailures& failures)
{
    std::string text = "The priorities could not be applied completely.\n";
    bool accessDenied = false;
    for (const CosFailure& failure : failures.steps) {
        text += "\n- Could not " + failure.what + ": " + SystemReason(failure.error);
        accessDenied = accessDenied || failure.error == ERROR_ACCESS_DENIED;
    }
    text += "\n";
    if (failures.EntriesCut())
        text += "\n" + DescribeCutEntries(failures) + "\n";
    if (failures.tableRefused)
        text += "\nThe driver refused the priority rules, so prioritisation was left off.\n";
    // One hint serves the whole message, however many steps were denied.
    if (accessDenied)
        text += "\nAdministrator rights are needed to change the priorities: run the program as an administrator.\n";
    // With Stored::Nothing no paragraph is added, since Cancel then leaves nothing behind.
    if (failures.stored == CosFailures::Stored::Everything)
        text += "\nThe rules and the prioritisation switch are stored as you see them; Cancel does not undo that.\n";
    else if (failures.stored == CosFailures::Stored::Partly)
        text += "\nWhat is not listed above is stored as you see it; Cancel does not undo that.\n";
    text += "\nNothing you entered was lost. Press OK to try again, or Cancel to leave.";
    return text;
}

// Meant for failures whose EntriesCut is true: the table's size is taken from givenEntries, which
// equals it when the table was filled. With 300 entries made and 255 given, it says 255 of the
// 300.
std::string DescribeCutEntries(const CosFailures& failures)
{
    std::string given = std::to_string(failures.givenEntries);
    return "The driver's table holds " + given + " entries: only " + given + " of the " +
           std::to_string(failures.ruleEntries) + " entries that the switched-on rules make were given to it.";
}
