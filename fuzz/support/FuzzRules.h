// The pieces the rule targets share: a rule read from the fuzz input, and a
// text widened as the product's 8-bit calls widen it.
#pragma once
#include "FuzzInput.h"
#include "PriorityList.h"
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>

// A rule named "rule NUMBER" whose fields come from the input; its range
// ends within the ports, its priority within the priorities.
inline PriorityEntry RuleFrom(CFuzzInput& input, size_t number)
{
    PriorityEntry entry = {};
    snprintf(entry.name, sizeof entry.name, "rule %zu", number);
    entry.protocol = input.Byte();
    entry.rangeStart = input.U16();
    entry.rangeEnd = std::min<uint32_t>(entry.rangeStart + input.U16(), COS_PORT_MAX);
    entry.priority = input.Byte() % (COS_PRIORITY_MAX + 1);
    entry.enabled = input.Byte() & 1;
    return entry;
}

inline std::wstring Wide(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    if (!text.empty())
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            static_cast<int>(wide.size()));
    return wide;
}
