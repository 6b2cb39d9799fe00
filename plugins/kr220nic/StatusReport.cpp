/*
 * Turns one StatusFacts into the Status lines and into two whole reports. The four functions that
 * return lines word the facts; StatusReportText strings their results together, while
 * StatusReportJson reads the facts itself and shares only the wording of link, speed and type.
 * JSON is built from the inside out: small helpers give finished JSON values, and JsonObject joins
 * them without escaping them again. Nothing is kept between calls, so the functions can be called
 * in any order.
 */
#include "StatusReport.h"
#include "StatusText.h"
#include <cstdio>

namespace {

const char NOT_AVAILABLE_TEXT[] = "Not available";
const char CRLF[] = "\r\n";

std::string KnownOr(const std::string& text)
{
    return text.empty() ? std::string(NOT_AVAILABLE_TEXT) : text;
}

// Adds one line per value, each under the same name, so two DNS servers give two lines. An empty
// list still gives one line, "None", so the entry does not vanish from the section.
void AddAll(std::vector<StatusLine>& lines, const char* name, const std::vector<std::string>& values)
{
    if (values.empty())
        lines.push_back({ name, "None" });
    for (const std::string& value : values)
        lines.push_back({ name, value });
}

// Advice is appended only to a failure that has one; without it the line reads just "Failed".
// NotRun leaves the switch for the last return, which also answers for a value outside the enum.
std::string OutcomeText(const RunStepText& step)
{
    switch (step.outcome) {
    case StepOutcome::Passed:
        return "Passed";
    case StepOutcome::Failed:
        return step.advice.empty() ? std::string("Failed") : "Failed: " + step.advice;
    case StepOutcome::NotRun:
        break;
    }
    return "Not run";
}

// The outcome words of the JSON, kept apart from OutcomeText so that the wording for readers can
// change without changing what a program parses.
const char* OutcomeName(StepOutcome outcome)
{
    switch (outcome) {
    case StepOutcome::Passed:
        return "passed";
    case StepOutcome::Failed:
        return "failed";
    case StepOutcome::NotRun:
        break;
    }
    return "notRun";
}

// The one condition under which both reports give the automatic-address advice. It is false for an
// adapter with no address at all.
bool AutomaticOnly(const StatusFacts& facts)
{
    return OnlyAutomaticPrivate(facts.status.addresses.ipAddresses);
}

std::string Json(const std::string& text)
{
    std::string out = "\"";
    // The bytes are taken as unsigned: as a signed char, a UTF-8 byte such as 0xC3 would be
    // negative, pass the test for control characters and be escaped wrongly. Bytes from 0x20 up,
    // apart from the quote and the backslash, go through unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string JsonOrNull(const std::string& text)
{
    return text.empty() ? std::string("null") : Json(text);
}

// For counters, where 0 is a real count and must not turn into null.
std::string JsonNumber(ULONG64 value)
{
    return std::to_string(value);
}

// For speeds and the MTU, where 0 means not known and so becomes null.
std::string JsonKnownNumber(ULONG64 value)
{
    return value == 0 ? std::string("null") : std::to_string(value);
}

// The rate is passed for its measured flag, the value is the direction wanted. Before a
// measurement the answer is null, not 0.0, so that a reader can tell "unknown" from "no traffic";
// 1536.27 gives 1536.3.
std::string JsonRate(const TrafficRate& rate, double value)
{
    if (!rate.measured)
        return "null";
    char text[40];
    snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string JsonList(const std::vector<std::string>& values)
{
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + Json(values[i]);
    return out + "]";
}

// "name":value pairs joined into an object.
std::string JsonObject(const std::vector<std::pair<const char*, std::string>>& members)
{
    // Names are quoted here but values are inserted as they stand, so each value must already be
    // finished JSON: a quoted string, a number, true, false, null, a list or an object. Members
    // keep the order given.
    std::string out = "{";
    for (size_t i = 0; i < members.size(); ++i)
        out += (i ? "," : "") + Json(members[i].first) + ":" + members[i].second;
    return out + "}";
}

// Differs from TimeText only in the T between date and time. The fields are written as they are,
// with no conversion and no time zone mark.
std::string IsoTime(const SYSTEMTIME& time)
{
    char text[32];
    snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
             time.wMinute, time.wSecond);
    return text;
}

} // namespace

std::vector<StatusLine> ConnectionLines(const StatusFacts& facts)
{
    const AdapterStatus& status = facts.status;
    return {
        { "Link", LinkText(status.link) },
        { "Speed", SpeedLine(status.receiveSpeed, status.transmitSpeed) },
        { "Type", TypeText(status.type) },
        { "MTU", status.mtu ? std::to_string(status.mtu) : std::string(NOT_AVAILABLE_TEXT) },
        { "MAC address", KnownOr(status.mac) },
    };
}

// Counters are shown even when 0, but a rate reads "Not measured" until there is one, since "0
// B/s" would claim an idle adapter.
std::vector<StatusLine> ActivityLines(const StatusFacts& facts)
{
    const TrafficCounters& c = facts.status.counters;
    const TrafficRate& rate = facts.rate;
    return {
        { "Bytes sent", CountText(c.bytesSent) },
        { "Bytes received", CountText(c.bytesReceived) },
        { "Frames sent", CountText(c.framesSent) },
        { "Frames received", CountText(c.framesReceived) },
        { "Errors sent", CountText(c.errorsSent) },
        { "Errors received", CountText(c.errorsReceived) },
        { "Discards sent", CountText(c.discardsSent) },
        { "Discards received", CountText(c.discardsReceived) },
        { "Rate sent", rate.measured ? RateText(rate.sentPerSecond) : std::string("Not measured") },
        { "Rate received", rate.measured ? RateText(rate.receivedPerSecond) : std::string("Not measured") },
    };
}

std::vector<StatusLine> AddressLines(const StatusFacts& facts)
{
    const AdapterAddresses& addresses = facts.status.addresses;
    std::vector<StatusLine> lines;
    // The note comes before the addresses it explains, and is left out when its text is empty, so
    // no bare "Note: " line appears.
    if (AutomaticOnly(facts) && !facts.automaticAddressAdvice.empty())
        lines.push_back({ "Note", facts.automaticAddressAdvice });
    AddAll(lines, "IP address", addresses.ipAddresses);
    AddAll(lines, "Default gateway", addresses.gateways);
    AddAll(lines, "DNS server", addresses.dnsServers);
    // The server is named only while DHCP is on: an address left in dhcpServer with DHCP off still
    // reads "No". StatusReportJson gives the two facts separately instead.
    std::string dhcp = "No";
    if (addresses.dhcpEnabled)
        dhcp = addresses.dhcpServer.empty() ? std::string("Yes") : "Yes, server " + addresses.dhcpServer;
    lines.push_back({ "DHCP", dhcp });
    return lines;
}

std::vector<StatusLine> LastRunLines(const StatusFacts& facts)
{
    const RunReport& run = facts.run;
    // The nameless line makes LineText print the sentence alone, without a leading colon.
    // Returning here also keeps the zeroed end time of a run that was not made off the page.
    if (!run.made)
        return { { "", "No diagnostic run was made yet." } };
    std::vector<StatusLine> lines = { { "Ended", TimeText(run.ended) } };
    for (const RunStepText& step : run.steps)
        lines.push_back({ step.name, OutcomeText(step) });
    return lines;
}

std::string LineText(const StatusLine& line)
{
    return line.name.empty() ? line.value : line.name + ": " + line.value;
}

std::string TimeText(const SYSTEMTIME& time)
{
    char text[32];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
             time.wMinute, time.wSecond);
    return text;
}

std::string StatusReportText(const StatusFacts& facts)
{
    // Pairs a heading with its lines, so a further section needs only one more entry in the array
    // below; the loop takes the sections in array order.
    struct Section {
        const char* heading;
        std::vector<StatusLine> lines;
    };
    const Section sections[] = {
        { "Connection", ConnectionLines(facts) },
        { "Activity", ActivityLines(facts) },
        { "Addresses", AddressLines(facts) },
        { "Last diagnostic run", LastRunLines(facts) },
    };
    std::string text;
    for (const Section& section : sections) {
        text += std::string(section.heading) + CRLF;
        for (const StatusLine& line : section.lines)
            text += "  " + LineText(line) + CRLF;
    }
    return text;
}

std::string StatusReportJson(const StatusFacts& facts)
{
    const AdapterStatus& status = facts.status;
    const TrafficCounters& c = status.counters;
    const AdapterAddresses& addresses = status.addresses;
    std::string connection = JsonObject({
        { "link", Json(LinkText(status.link)) },
        { "speed", Json(SpeedLine(status.receiveSpeed, status.transmitSpeed)) },
        { "receiveBitsPerSecond", JsonKnownNumber(status.receiveSpeed) },
        { "transmitBitsPerSecond", JsonKnownNumber(status.transmitSpeed) },
        { "type", Json(TypeText(status.type)) },
        { "mtu", JsonKnownNumber(status.mtu) },
        { "macAddress", JsonOrNull(status.mac) },
    });
    std::string activity = JsonObject({
        { "bytesSent", JsonNumber(c.bytesSent) },
        { "bytesReceived", JsonNumber(c.bytesReceived) },
        { "framesSent", JsonNumber(c.framesSent) },
        { "framesReceived", JsonNumber(c.framesReceived) },
        { "errorsSent", JsonNumber(c.errorsSent) },
        { "errorsReceived", JsonNumber(c.errorsReceived) },
        { "discardsSent", JsonNumber(c.discardsSent) },
        { "discardsReceived", JsonNumber(c.discardsReceived) },
        { "bytesPerSecondSent", JsonRate(facts.rate, facts.rate.sentPerSecond) },
        { "bytesPerSecondReceived", JsonRate(facts.rate, facts.rate.receivedPerSecond) },
    });
    // Worked out once for both the flag and the advice below, so the two cannot disagree.
    const bool automaticOnly = AutomaticOnly(facts);
    std::string addressObject = JsonObject({
        { "ipAddresses", JsonList(addresses.ipAddresses) },
        { "defaultGateways", JsonList(addresses.gateways) },
        { "dnsServers", JsonList(addresses.dnsServers) },
        { "dhcpEnabled", addresses.dhcpEnabled ? "true" : "false" },
        { "dhcpServer", JsonOrNull(addresses.dhcpServer) },
        { "automaticPrivateOnly", automaticOnly ? "true" : "false" },
        { "advice", automaticOnly ? JsonOrNull(facts.automaticAddressAdvice) : std::string("null") },
    });
    // Stays null until a run was made. A run without steps is different: it gives an object whose
    // "tests" is an empty list.
    std::string lastRun = "null";
    if (facts.run.made) {
        std::string tests = "[";
        for (size_t i = 0; i < facts.run.steps.size(); ++i) {
            const RunStepText& step = facts.run.steps[i];
            // The comma goes before every test but the first, so none trails. Advice is passed on
            // only for a failed step, even if another step carries text.
            tests += (i ? "," : "") + JsonObject({
                { "name", Json(step.name) },
                { "outcome", Json(OutcomeName(step.outcome)) },
                { "advice", step.outcome == StepOutcome::Failed ? JsonOrNull(step.advice) : std::string("null") },
            });
        }
        lastRun = JsonObject({ { "ended", Json(IsoTime(facts.run.ended)) }, { "tests", tests + "]" } });
    }
    return JsonObject({
        { "connection", connection },
        { "activity", activity },
        { "addresses", addressObject },
        { "lastRun", lastRun },
    });
}
