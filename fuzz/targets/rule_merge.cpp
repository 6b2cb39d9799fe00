// The rule list's driver form: the switched-on rules, one protocol each, the
// overlapping ranges of a protocol merged. The one sorted pass must give
// exactly what comparing every pair gives (the oracle the tests keep), and
// leave the list itself as the page shows it. The input is up to 64 rules
// of 7 bytes: protocol bits, start (2 bytes), length of the range (2 bytes,
// cut at the last port), priority, switch.
#include "FuzzInput.h"
#include "FuzzRules.h"
#include "PairwiseMerge.h"
#include "PriorityList.h"
#include <string>
#include <vector>

namespace {

const size_t MOST_RULES = 64;

struct Row {
    std::string name;
    uint32_t protocol, start, end;
    int32_t priority, enabled;
    bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(const PriorityEntry* list)
{
    std::vector<Row> rows;
    for (; list; list = list->next)
        rows.push_back({ list->name, list->protocol, list->rangeStart, list->rangeEnd, list->priority, list->enabled });
    return rows;
}

std::string Describe(const std::vector<Row>& rows)
{
    std::string text;
    for (const Row& row : rows)
        text += "{" + row.name + " p" + std::to_string(row.protocol) + " " + std::to_string(row.start) + "-" +
                std::to_string(row.end) + " prio " + std::to_string(row.priority) + "} ";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInput input(data, size);
    CPriorityRules rules;
    for (size_t count = 0; !input.AtEnd() && count < MOST_RULES; ++count) {
        FUZZ_CHECK(rules.LinkNewPriority(RuleFrom(input, count)), "no memory for a rule");
    }
    std::vector<Row> shown = Rows(rules.Entries());

    PriorityEntry* merged = rules.NormalizedCopy();
    PriorityEntry* expected = NormalizedByComparingEveryPair(rules.Entries());
    std::vector<Row> mergedRows = Rows(merged), expectedRows = Rows(expected);
    FUZZ_CHECK(mergedRows == expectedRows, "the sorted merge gave\n  %s\nwhere comparing every pair gives\n  %s",
               Describe(mergedRows).c_str(), Describe(expectedRows).c_str());
    FUZZ_CHECK(Rows(rules.Entries()) == shown, "the normalising changed the list the page shows");

    // The driver's form: one protocol an entry, all switched on, no two
    // entries of one protocol sharing a port.
    for (const PriorityEntry* a = merged; a; a = a->next) {
        FUZZ_CHECK(a->protocol == COS_PROTO_TCP || a->protocol == COS_PROTO_UDP || a->protocol == COS_PROTO_IPX,
                   "an entry for protocols %u", a->protocol);
        FUZZ_CHECK(a->enabled, "a switched-off entry reached the driver's form");
        for (const PriorityEntry* b = a->next; b; b = b->next)
            FUZZ_CHECK(a->protocol != b->protocol || a->rangeEnd < b->rangeStart || b->rangeEnd < a->rangeStart,
                       "two entries of protocol %u overlap: %u-%u and %u-%u", a->protocol, a->rangeStart,
                       a->rangeEnd, b->rangeStart, b->rangeEnd);
    }
    FreePriorityChain(merged);
    FreePriorityChain(expected);
    return 0;
}
