// CNicText: the buffer a plug-in writes an adapter name or a summary value
// into. The contract gives the plug-in 52 bytes; one that writes more must
// not reach anything of the program's, so it gets a zeroed scratch buffer far
// larger than that, and the program takes at most 51 characters from it.
#pragma once
#include "NicPlugin.h"
#include "String.h"
#include <vector>

// Room a plug-in gets; writes up to this size harm nothing.
constexpr int NIC_SCRATCH_SIZE = 4096;

class CNicText {
public:
    CNicText() : m_scratch(NIC_SCRATCH_SIZE, '\0') {}

    // The zeroed buffer to hand to the plug-in.
    char* Buffer() { return m_scratch.data(); }
    // What the plug-in wrote, cut to NIC_TEXT_SIZE - 1 characters.
    CString Text() const;

private:
    std::vector<char> m_scratch;
};
