#include "PriorityList.h"
#include <cstring>
#include <new>
#include <windows.h>

const PriorityEntry BuiltInPriorities[] = {
    { nullptr, "ALL-UDP", 1, 1, 0, COS_PROTO_UDP, 0, 65535, 0, 0 },
    { nullptr, "NETBIOS", 1, 1, 0, COS_PROTO_TCP, 137, 139, 0, 0 },
    { nullptr, "", 0, 0, 0, 0, 0, 0, 0, 0 },
};

namespace {

// Pushes entry onto the front of list.
void Push(PriorityEntry*& list, PriorityEntry* entry)
{
    entry->next = list;
    list = entry;
}

// Drops the switched-off entries; the kept ones come out in reverse order.
PriorityEntry* KeepSwitchedOn(PriorityEntry* list)
{
    PriorityEntry* kept = nullptr;
    while (list) {
        PriorityEntry* next = list->next;
        if (list->enabled)
            Push(kept, list);
        else
            delete list;
        list = next;
    }
    return kept;
}

bool Contains(const PriorityEntry& outer, uint32_t value)
{
    return outer.rangeStart <= value && value <= outer.rangeEnd;
}

// Another switched-on entry of entry's protocol, from the head, that passes test.
template <class Test> PriorityEntry* FindOther(PriorityEntry* list, const PriorityEntry* entry, Test test)
{
    for (PriorityEntry* other = list; other; other = other->next) {
        if (other != entry && other->enabled && other->protocol == entry->protocol && test(*other))
            return other;
    }
    return nullptr;
}

// A range inside another one of its protocol is switched off; a range that
// starts inside another one extends that one and is switched off.
void MergeRanges(PriorityEntry* list)
{
    for (PriorityEntry* entry = list; entry; entry = entry->next) {
        if (!entry->enabled)
            continue;
        if (FindOther(list, entry, [&](const PriorityEntry& c) {
                return Contains(c, entry->rangeStart) && Contains(c, entry->rangeEnd);
            })) {
            entry->enabled = 0;
            continue;
        }
        if (PriorityEntry* host = FindOther(list, entry, [&](const PriorityEntry& c) {
                return Contains(c, entry->rangeStart);
            })) {
            host->rangeEnd = entry->rangeEnd;
            entry->enabled = 0;
        }
    }
}

} // namespace

std::wstring FoldedSubkeyName(const char* name)
{
    int length = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring folded(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name, -1, folded.data(), length);
    folded.resize(static_cast<size_t>(length - 1));
    CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
    return folded;
}

bool IsSameSubkeyName(const char* a, const char* b)
{
    return FoldedSubkeyName(a) == FoldedSubkeyName(b);
}

bool CPriorityRules::IsPriorityNameUsed(const char* name) const
{
    for (PriorityEntry* entry = PriorityList; entry; entry = entry->next) {
        if (strcmp(entry->name, name) == 0)
            return true;
    }
    return false;
}

bool CPriorityRules::IsPriorityNameUsedIgnoringCase(const char* name) const
{
    std::wstring folded = FoldedSubkeyName(name);
    for (PriorityEntry* entry = PriorityList; entry; entry = entry->next) {
        if (FoldedSubkeyName(entry->name) == folded)
            return true;
    }
    for (const std::string& foreign : ForeignSubkeys) {
        if (FoldedSubkeyName(foreign.c_str()) == folded)
            return true;
    }
    return false;
}

PriorityEntry* CPriorityRules::FindPriorityById(int32_t id) const
{
    for (PriorityEntry* entry = PriorityList; entry; entry = entry->next) {
        if (entry->id == id)
            return entry;
    }
    return nullptr;
}

PriorityEntry* CPriorityRules::LinkNewPriority(const PriorityEntry& entry)
{
    auto* copy = new (std::nothrow) PriorityEntry(entry);
    if (copy)
        Push(PriorityList, copy);
    return copy;
}

void CPriorityRules::DeletePriority(PriorityEntry* entry)
{
    for (PriorityEntry** link = &PriorityList; *link; link = &(*link)->next) {
        if (*link == entry) {
            *link = entry->next;
            delete entry;
            return;
        }
    }
}

void CPriorityRules::FreePriorities()
{
    FreePriorityChain(PriorityList);
    PriorityList = nullptr;
}

void FreePriorityChain(PriorityEntry* list)
{
    while (list) {
        PriorityEntry* next = list->next;
        delete list;
        list = next;
    }
}

PriorityEntry* SplitByProtocol(PriorityEntry* list)
{
    static const uint32_t PROTOCOLS[] = { COS_PROTO_TCP, COS_PROTO_UDP, COS_PROTO_IPX };
    PriorityEntry* result = nullptr;
    while (list) {
        PriorityEntry* rule = list;
        list = rule->next;

        PriorityEntry* chain = nullptr;
        bool complete = true;
        for (uint32_t protocol : PROTOCOLS) {
            if (!(rule->protocol & protocol))
                continue;
            auto* copy = new (std::nothrow) PriorityEntry(*rule);
            if (!copy) {
                complete = false;
                break;
            }
            copy->protocol = protocol;
            Push(chain, copy);
        }
        delete rule;
        if (!complete) {
            FreePriorityChain(chain);
            continue;
        }
        // The rule's chain goes in front of the chains already built.
        if (chain) {
            PriorityEntry* last = chain;
            while (last->next)
                last = last->next;
            last->next = result;
            result = chain;
        }
    }
    return result;
}

namespace {

// The driver form of a list whose entries the caller gives away.
PriorityEntry* Normalize(PriorityEntry* list)
{
    list = SplitByProtocol(KeepSwitchedOn(list));
    MergeRanges(list);
    return KeepSwitchedOn(list);
}

} // namespace

PriorityEntry* CPriorityRules::NormalizedCopy() const
{
    PriorityEntry* copy = nullptr;
    PriorityEntry** tail = &copy;
    for (PriorityEntry* entry = PriorityList; entry; entry = entry->next) {
        auto* rule = new (std::nothrow) PriorityEntry(*entry);
        if (!rule)
            continue;   // dropped, as a rule that cannot be split is
        rule->next = nullptr;
        *tail = rule;
        tail = &rule->next;
    }
    return Normalize(copy);
}

void CPriorityRules::NormalizePriorities()
{
    PriorityList = Normalize(PriorityList);
}
