// The walk over the plug-in list that fills g_nicDlls and g_cards; the main
// dialog and the command-line program both list their adapters through it.
#pragma once
#include <functional>

class CNicCard;

// Called for each adapter found, in order, with its display name (at most 51
// characters, taken from a scratch buffer: see CNicText). The card is already
// in g_cards.
using AdapterFound = std::function<void(CNicCard& card, const char* name)>;

// Loads the plug-ins of a ";"-separated list, in order, and collects their
// adapters. A plug-in that does not load or reports no adapter is released;
// an empty element ends the list. Returns g_cardCount.
int EnumerateNicAdapters(const char* list, const AdapterFound& found);
