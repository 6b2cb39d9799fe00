// The scenario a simulated plug-in plays: its adapters and every answer its
// entry points give. Tests write it as text, one "key=value" per line:
//
//   pictures=101,0,SIMCARD   Picture() results, one per call; the last repeats
//                            (0: no picture, a number: a bitmap id, else a name)
//   adapter=Name             starts the next adapter; the keys below apply to it
//   more=N                   what CardName answers for it (default 1, 2 for the last)
//   unselect=N  select=N     results of UnSelectCard and SelectCard
//   link=N  sent=N  received=N
//   summary=v0|v1|~|v3       summary values; "~" answers "no text"
//   test=NAME:RESULT[:MS]    one test: TestName's and RunTest's results, and
//                            how long RunTest takes (milliseconds)
//   page=1                   GetNicTab gives a page for this adapter
//   status=LINE|LINE|...     the text NicStatusReport gives (SIMSTAT.DLL only),
//                            its lines joined by CRLF
//   statusjson=TEXT          what it gives when asked for JSON, as written
//
// Numbers may be written in hex (0x80000007). Lines starting with # are ignored.
#pragma once
#include <string>
#include <vector>

struct SimTest {
    int nameResult = 0;
    int runResult = 0;
    int durationMs = 0;
};

struct SimAdapter {
    std::string name;
    int more = -1;   // -1: 1, or 2 for the last adapter
    int unselectResult = 0;
    int selectResult = 0;
    int link = 1;
    int sent = 0;
    int received = 0;
    std::vector<std::string> summary;
    std::vector<bool> summaryHasText;
    std::vector<SimTest> tests;
    bool hasPage = false;
    std::string statusText;   // empty: NicStatusReport knows nothing of it
    std::string statusJson;
};

struct SimScenario {
    std::vector<std::string> pictures = { "101" };
    std::vector<SimAdapter> adapters;

    // Parses scenario text; unknown keys are ignored.
    static SimScenario Parse(const std::string& text);
    // Two adapters with pictures, summaries, tests and a page.
    static SimScenario Default();
};
