// CAdapterSet: the loaded plug-ins, the adapters they reported and the one
// selected. Whoever opens the main dialog, or runs a console command, makes
// one and hands it to those that use the adapters; when it goes, the
// adapters go, then their plug-ins.
#pragma once
#include <functional>
#include <vector>

class CNicCard;
class CNicDll;

// Called for each adapter found, in order, with its display name (at most 51
// characters, taken from a scratch buffer: see CNicText). The card is already
// in the set.
using AdapterFound = std::function<void(CNicCard& card, const char* name)>;

// The most plug-ins, and adapters, a set holds.
constexpr int MAX_NIC_DLLS = 30;
constexpr int MAX_CARDS = 30;

class CAdapterSet {
public:
    CAdapterSet() = default;
    CAdapterSet(const CAdapterSet&) = delete;
    CAdapterSet& operator=(const CAdapterSet&) = delete;
    ~CAdapterSet() { Release(); }

    // Loads the plug-ins of a ";"-separated list, in order, and collects their
    // adapters, after releasing what the set held. A plug-in that does not
    // load or reports no adapter is released; an empty element ends the
    // list. Returns the number of adapters.
    int Enumerate(const char* list, const AdapterFound& found);
    // Deletes every adapter, then every plug-in, last entry first.
    void Release();

    int CardCount() const { return static_cast<int>(m_cards.size()); }
    // Adapter index of the list; null when there is none.
    CNicCard* Card(int index) const;
    int PluginCount() const { return static_cast<int>(m_nicDlls.size()); }
    CNicDll* Plugin(int index) const { return m_nicDlls.at(static_cast<size_t>(index)); }

    // The selected adapter, or null when there is none.
    CNicCard* GetCurrentCard() const { return Card(m_currentCard); }
    int CurrentIndex() const { return m_currentCard; }
    void SetCurrent(int index) { m_currentCard = index; }

private:
    // Asks the plug-in for its adapters, index 0 on, until it says there are
    // no more; returns how many it reported.
    int CollectAdapters(CNicDll* dll, const AdapterFound& found);

    std::vector<CNicDll*> m_nicDlls;
    std::vector<CNicCard*> m_cards;
    int m_currentCard = 0;
};
