// The driver form as the merge was first written: each entry, in list order,
// compared with every other one (a range inside another goes, a range that
// starts inside another extends it). Quadratic, and the oracle of the one
// sorted pass that replaced it; the rule list's tests and its fuzz target
// both compare with it.
#pragma once
#include "PriorityList.h"

// A heap copy of a chain, in the same order.
inline PriorityEntry* CopyOfChain(const PriorityEntry* list)
{
    PriorityEntry* copy = nullptr;
    PriorityEntry** tail = &copy;
    for (; list; list = list->next) {
        *tail = new PriorityEntry(*list);
        (*tail)->next = nullptr;
        tail = &(*tail)->next;
    }
    return copy;
}

inline PriorityEntry* NormalizedByComparingEveryPair(const PriorityEntry* list)
{
    auto keepSwitchedOn = [](PriorityEntry* chain) {
        PriorityEntry* kept = nullptr;
        while (chain) {
            PriorityEntry* next = chain->next;
            if (chain->enabled) {
                chain->next = kept;
                kept = chain;
            } else {
                delete chain;
            }
            chain = next;
        }
        return kept;
    };
    PriorityEntry* split = SplitByProtocol(keepSwitchedOn(CopyOfChain(list)));
    auto contains = [](const PriorityEntry& c, uint32_t value) { return c.rangeStart <= value && value <= c.rangeEnd; };
    for (PriorityEntry* n = split; n; n = n->next) {
        if (!n->enabled)
            continue;
        PriorityEntry* host = nullptr;
        for (PriorityEntry* c = split; c && !host; c = c->next) {
            if (c != n && c->enabled && c->protocol == n->protocol && contains(*c, n->rangeStart) &&
                contains(*c, n->rangeEnd))
                host = c;
        }
        if (host) {
            n->enabled = 0;
            continue;
        }
        for (PriorityEntry* c = split; c && !host; c = c->next) {
            if (c != n && c->enabled && c->protocol == n->protocol && contains(*c, n->rangeStart))
                host = c;
        }
        if (host) {
            host->rangeEnd = n->rangeEnd;
            n->enabled = 0;
        }
    }
    return keepSwitchedOn(split);
}
