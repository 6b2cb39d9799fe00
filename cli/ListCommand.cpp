// list: every chosen adapter with the facts the General page shows.
#include "CardFacts.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "GeneralFacts.h"
#include "Output.h"
#include <map>

namespace {

// Column where the values start, counted from the line's left edge with the indent included.
const size_t LABEL_WIDTH = 24;

// The adapter's summary values by index, as its plug-in reports them.
std::map<int, std::string> ReadSummary(const ListedAdapter& adapter)
{
    std::map<int, std::string> values;
    // Assigning to a std::string copies the text, so the map doesn't depend on the plug-in's
    // buffer; if an index comes twice, the later value wins.
    WalkCardSummary(*adapter.card, [&values](int index, const char* value) { values[index] = value; });
    return values;
}

void PrintFacts(const std::map<int, std::string>& values)
{
    const char* group = "";
    for (const GeneralFact& fact : GENERAL_FACTS) {
        auto value = values.find(fact.index);
        // An unlabelled line without a value would print as blanks only.
        if (value == values.end() || (!*fact.label && value->second.empty()))
            continue;
        std::string indent = *fact.group ? "    " : "  ";
        // The heading waits for the group's first printable fact, so a group with no values gets
        // none. Facts of one group must stand together in GENERAL_FACTS, or its heading repeats.
        if (std::string(fact.group) != group) {
            group = fact.group;
            PrintLine("  " + std::string(group));
        }
        std::string label = fact.label;
        // Pads or cuts the label: under a group it gets 24 - 4 = 20 characters, otherwise 22.
        label.resize(LABEL_WIDTH - indent.size(), ' ');
        PrintLine(indent + label + value->second);
    }
}

// Reads "bus/device/function" ("3/0/0"); false for any other text.
bool ParseBusPosition(const std::string& text, unsigned long numbers[3])
{
    // Nine digits reach at most 999999999, which fits a 32-bit unsigned long. A tenth digit stays
    // unread and fails the next check for a slash or the end.
    const size_t MAX_DIGITS = 9;
    size_t at = 0;
    for (int part = 0; part < 3; ++part) {
        // The bounds test must come before text[at++]: "3/0" is used up when part 2 looks for its
        // slash.
        if (part > 0 && (at >= text.size() || text[at++] != '/'))
            return false;
        size_t digits = 0;
        numbers[part] = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < MAX_DIGITS) {
            numbers[part] = numbers[part] * 10 + static_cast<unsigned long>(text[at++] - '0');
            ++digits;
        }
        if (digits == 0)
            return false;
    }
    return at == text.size();
}

// The bus position as numbers for scripts, beside its text; nulls where the
// text is not one (another bus's location, "Not available").
void AddBusNumbers(const std::map<int, std::string>& values, Json& facts)
{
    const char* const KEYS[] = { "bus", "device", "function" };
    auto text = values.find(BUS_POSITION_INDEX);
    unsigned long numbers[3];
    // On failure numbers may be partly unset, so they are read only when known is true.
    bool known = text != values.end() && ParseBusPosition(text->second, numbers);
    for (int part = 0; part < 3; ++part)
        facts[KEYS[part]] = known ? Json(numbers[part]) : Json(nullptr);
}

Json FactsJson(const std::map<int, std::string>& values)
{
    Json facts = Json::object();
    for (const GeneralFact& fact : GENERAL_FACTS) {
        auto value = values.find(fact.index);
        // A fact not reported becomes null, while one reported empty stays "".
        facts[fact.key] = value == values.end() ? Json(nullptr) : Json(Utf8(value->second));
        if (fact.index == BUS_POSITION_INDEX)
            AddBusNumbers(values, facts);
    }
    return facts;
}

} // namespace

// A plug-in error in selecting one adapter doesn't end the list: its facts become null, the loop
// goes on and the error exit code stays. Selecting comes before ReadSummary, which reads from the
// selected card.
int ListAdapters(const AdapterChoice& adapters, const Options& options)
{
    int exitCode = EXIT_CODE_PASSED;
    Json list = Json::array();
    for (const ListedAdapter* adapter : adapters) {
        Json entry = AdapterJson(*adapter);
        if (!options.json)
            PrintLine(AdapterHeading(*adapter));
        if (SelectForCommand(*adapter, entry)) {
            std::map<int, std::string> values = ReadSummary(*adapter);
            entry["facts"] = FactsJson(values);
            if (!options.json)
                PrintFacts(values);
        } else {
            entry["facts"] = nullptr;
            exitCode = EXIT_CODE_PLUGIN_ERROR;
            if (!options.json)
                PrintLine("  (plug-in error)");
        }
        list.push_back(entry);
    }
    if (options.json)
        PrintJson({ { "command", "list" }, { "adapters", list }, { "exitCode", exitCode } });
    return exitCode;
}
