#include "PriorityList.h"
#include <algorithm>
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

// Ranges of one protocol that overlap become one entry covering them all:
// the entry that starts lowest, and of those the one furthest down the list,
// takes the end of the furthest-reaching range and keeps its own priority;
// the others are switched off. This is what comparing each entry, in list
// order, with every other one gives (a range inside another goes, a range
// that starts inside another extends it), found in one pass over the entries
// sorted by start.
void MergeRanges(PriorityEntry* list)
{
    std::vector<std::pair<PriorityEntry*, size_t>> entries;   // with their place in the list
    for (PriorityEntry* entry = list; entry; entry = entry->next)
        entries.push_back({ entry, entries.size() });
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.first->protocol != b.first->protocol)
            return a.first->protocol < b.first->protocol;
        if (a.first->rangeStart != b.first->rangeStart)
            return a.first->rangeStart < b.first->rangeStart;
        return a.second > b.second;
    });
    PriorityEntry* host = nullptr;
    for (const auto& sorted : entries) {
        PriorityEntry* entry = sorted.first;
        if (host && host->protocol == entry->protocol && entry->rangeStart <= host->rangeEnd) {
            host->rangeEnd = std::max(host->rangeEnd, entry->rangeEnd);
            entry->enabled = 0;
        } else {
            host = entry;
        }
    }
}

} // namespace

std::wstring FromCodePage(const char* name)
{
    int length = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

std::wstring FoldedSubkeyName(const char* name)
{
    return FoldedWideName(FromCodePage(name));
}

std::wstring FoldedWideName(std::wstring name)
{
    CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    return name;
}

bool ToCodePage(const std::wstring& subkey, std::string& name)
{
    int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, subkey.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return false;
    std::string converted(static_cast<size_t>(size), '\0');
    BOOL lost = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, subkey.c_str(), -1, converted.data(), size, nullptr, &lost);
    converted.resize(static_cast<size_t>(size - 1));
    if (lost || FromCodePage(converted.c_str()) != subkey)
        return false;
    name = converted;
    return true;
}

bool IsSameSubkeyName(const char* a, const char* b)
{
    return FoldedSubkeyName(a) == FoldedSubkeyName(b);
}

bool CPriorityRules::IsPriorityNameUsedIgnoringCase(const char* name) const
{
    std::wstring folded = FoldedSubkeyName(name);
    for (PriorityEntry* entry = m_entries; entry; entry = entry->next) {
        if (FoldedSubkeyName(entry->name) == folded)
            return true;
    }
    for (const std::wstring& foreign : m_store.foreignSubkeys) {
        if (FoldedWideName(foreign) == folded)
            return true;
    }
    return false;
}

PriorityEntry* CPriorityRules::FindPriorityById(int32_t id) const
{
    for (PriorityEntry* entry = m_entries; entry; entry = entry->next) {
        if (entry->id == id)
            return entry;
    }
    return nullptr;
}

PriorityEntry* CPriorityRules::LinkNewPriority(const PriorityEntry& entry)
{
    auto* copy = new (std::nothrow) PriorityEntry(entry);
    if (copy)
        Push(m_entries, copy);
    return copy;
}

void CPriorityRules::DeletePriority(PriorityEntry* entry)
{
    for (PriorityEntry** link = &m_entries; *link; link = &(*link)->next) {
        if (*link == entry) {
            *link = entry->next;
            delete entry;
            return;
        }
    }
}

void CPriorityRules::FreePriorities()
{
    FreePriorityChain(m_entries);
    m_entries = nullptr;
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
    for (PriorityEntry* entry = m_entries; entry; entry = entry->next) {
        auto* rule = new (std::nothrow) PriorityEntry(*entry);
        if (!rule)
            continue;   // dropped, as a rule that cannot be split is
        rule->next = nullptr;
        *tail = rule;
        tail = &rule->next;
    }
    return Normalize(copy);
}

