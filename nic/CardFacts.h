// What a selected adapter tells about itself: its summary facts, as the
// General page walks them, and its link state and frame counts, as the
// notification-area icon shows them.
#pragma once
#include "String.h"
#include <functional>

class CNicCard;

// Walks the summary of the plug-in's selected adapter: CardSummaryName(0)
// once, then for each index while CardSummaryName gives nonzero (never past
// NIC_LIST_LIMIT), its value: at most 51 characters, taken from a scratch
// buffer (CNicText), "" when the plug-in has no text.
void WalkCardSummary(CNicCard& card, const std::function<void(int index, const char* value)>& visit);

struct CardStatus {
    bool link;
    int framesSent;
    int framesReceived;
};

// Link state and frame counts of the plug-in's selected adapter.
CardStatus ReadCardStatus(CNicCard& card);

// The frame counts as the icon's tip shows them: "<sent> tx/<received> rx".
CString FrameCountsText(const CardStatus& status);
