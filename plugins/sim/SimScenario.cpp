/*
 * Turns scenario text into a SimScenario one line at a time, and holds a built-in scenario in the
 * same text form. Parsing carries one piece of state from line to line, the adapter added last:
 * "adapter=" appends one and the keys after it fill it in, so the order of lines matters. Bad
 * input is not reported: a line that cannot be used is passed over, and a field without a key
 * keeps its default.
 */
#include "SimScenario.h"
#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

// Base 0 lets the text choose its base: 0x10 gives 16, and a leading 0 means octal, so 010 gives
// 8. A code with the top bit set, such as 0x80000007, fits the unsigned type and comes out as a
// negative int. Text that is no number gives 0.
int ParseNumber(const std::string& text)
{
    return static_cast<int>(strtoul(text.c_str(), nullptr, 0));
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    // getline yields no empty part after a final separator, so "a|b|" would give only a and b;
    // this adds the empty third one. Empty text still gives no parts.
    if (!text.empty() && text.back() == separator)
        parts.push_back("");
    return parts;
}

} // namespace

SimScenario SimScenario::Parse(const std::string& text)
{
    SimScenario scenario;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line[start] == '#')
            continue;
        line = line.substr(start);
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);

        if (key == "pictures") {
            scenario.pictures = Split(value, ',');
            continue;
        }
        if (key == "adapter") {
            scenario.adapters.push_back(SimAdapter());
            scenario.adapters.back().name = value;
            continue;
        }
        if (scenario.adapters.empty())
            continue;
        SimAdapter& adapter = scenario.adapters.back();
        if (key == "more") {
            adapter.more = ParseNumber(value);
        } else if (key == "unselect") {
            adapter.unselectResult = ParseNumber(value);
        } else if (key == "select") {
            adapter.selectResult = ParseNumber(value);
        } else if (key == "link") {
            adapter.link = ParseNumber(value);
        } else if (key == "sent") {
            adapter.sent = ParseNumber(value);
        } else if (key == "received") {
            adapter.received = ParseNumber(value);
        } else if (key == "summary") {
            adapter.summary.clear();
            adapter.summaryHasText.clear();
            for (const std::string& item : Split(value, '|')) {
                // Both vectors grow together, so an index means the same value in each. "~" keeps
                // its place as an empty string marked false, while an item left empty is marked
                // true.
                adapter.summaryHasText.push_back(item != "~");
                adapter.summary.push_back(item == "~" ? "" : item);
            }
        } else if (key == "test") {
            std::vector<std::string> parts = Split(value, ':');
            parts.resize(std::max<size_t>(parts.size(), 1));   // "test=" has every answer 0
            SimTest test;
            test.nameResult = ParseNumber(parts[0]);
            if (parts.size() > 1)
                test.runResult = ParseNumber(parts[1]);
            if (parts.size() > 2)
                test.durationMs = ParseNumber(parts[2]);
            // A repeated test key adds a test, where a repeated summary or status replaces the
            // earlier one.
            adapter.tests.push_back(test);
        } else if (key == "status") {
            adapter.statusText.clear();
            for (const std::string& part : Split(value, '|'))
                adapter.statusText += part + "\r\n";
        } else if (key == "statusjson") {
            adapter.statusJson = value;
        } else if (key == "page") {
            adapter.hasPage = ParseNumber(value) != 0;
        }
    }
    return scenario;
}

SimScenario SimScenario::Default()
{
    return Parse(
        "adapter=Simulated Fast Ethernet Adapter\n"
        "summary=SIM\\0001|Simulated Fast Ethernet Adapter|Rev. B2|00:20:09:00:00:01|0/3/0|0xFEBF0000"
        "|C:\\WINDOWS\\SYSTEM32\\DRIVERS\\SIMNIC.SYS|2.26|Mon May  1 16:39:22 2000\n"
        "test=7:0\n"
        "test=8:0\n"
        "sent=1200\n"
        "received=3400\n"
        "page=1\n"
        "adapter=Simulated Wireless Adapter\n"
        "link=0\n"
        "summary=SIM\\0002|Simulated Wireless Adapter|Rev. A1|00:20:09:00:00:02\n"
        "test=7:0\n"
        "test=8:9\n"
        "page=1\n");
}
