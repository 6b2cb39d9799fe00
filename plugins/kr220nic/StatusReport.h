// The Status sections of one adapter as lines ("Name: value" under a
// heading), as plain text (UTF-8, CRLF) and as one JSON object: what the
// page lists, what Copy and Save Report put in the report, and what the
// NicStatusReport export gives the host. Works only on what it is given.
#pragma once
#include "AdapterStatus.h"
#include "StatusRecords.h"
#include <string>
#include <vector>

// One test of the last run, with its name and its failure's text.
struct RunStepText {
    std::string name;
    StepOutcome outcome = StepOutcome::NotRun;
    std::string advice;   // the failure's text; empty unless it failed
};

struct RunReport {
    bool made = false;
    std::vector<RunStepText> steps;
    SYSTEMTIME ended = {};
};

struct StatusFacts {
    AdapterStatus status;
    TrafficRate rate;
    RunReport run;
    std::string automaticAddressAdvice;   // shown where only automatic addresses are held
};

struct StatusLine {
    std::string name;
    std::string value;
};

std::vector<StatusLine> ConnectionLines(const StatusFacts& facts);
std::vector<StatusLine> ActivityLines(const StatusFacts& facts);
std::vector<StatusLine> AddressLines(const StatusFacts& facts);
// The run's end, then each test; one line with no name before any run.
std::vector<StatusLine> LastRunLines(const StatusFacts& facts);

// "Name: value", or the value alone where there is no name.
std::string LineText(const StatusLine& line);
// "yyyy-mm-dd hh:mm:ss".
std::string TimeText(const SYSTEMTIME& time);

// The four sections, each a heading and its lines indented by two spaces.
std::string StatusReportText(const StatusFacts& facts);
// {"connection":{...},"activity":{...},"addresses":{...},"lastRun":{...} or null}
std::string StatusReportJson(const StatusFacts& facts);
