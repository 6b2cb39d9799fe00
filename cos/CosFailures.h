// The steps of OK that could not be done, each with the system's reason, and
// the one message that tells the user about them.
#pragma once
#include <string>
#include <vector>
#include <windows.h>

struct CosFailure {
    std::string what;   // what could not be done, e.g. "store the rule \"Game\""
    DWORD error;        // the system's error code
};

struct CosFailures {
    std::vector<CosFailure> steps;
    // The driver refused the rule table: prioritisation was left off.
    bool tableRefused = false;
    // What of the rules and the switch this OK stored; a later Cancel does
    // not take it back.
    enum class Stored { Nothing, Partly, Everything } stored = Stored::Nothing;

    // The entries that the switched-on rules make, and how many of them the
    // driver was given: its table takes 255 at most.
    size_t ruleEntries = 0;
    size_t givenEntries = 0;

    void Add(const std::string& what, DWORD error) { steps.push_back({ what, error }); }
    bool Empty() const { return steps.empty(); }
    bool EntriesCut() const { return givenEntries < ruleEntries; }
};

// The text of the message box that reports the failures, one line per step
// with the system's reason.
std::string DescribeCosFailures(const CosFailures& failures);

// The note of an OK whose rules make more entries than the driver takes: how
// many reached it.
std::string DescribeCutEntries(const CosFailures& failures);
