/*
 * Turns a list of plug-ins into one flat list of adapters and owns both. Enumerate loads one
 * plug-in at a time, and CollectAdapters asks it for names until it stops or the set is full. Each
 * card points to its plug-in, so Release deletes the cards first.
 */
#include "AdapterSet.h"
#include "NicCard.h"
#include "NicText.h"
#include <cstring>

CNicCard* CAdapterSet::Card(int index) const
{
    if (index < 0 || index >= CardCount())
        return nullptr;
    return m_cards[static_cast<size_t>(index)];
}

void CAdapterSet::Release()
{
    while (!m_cards.empty()) {
        delete m_cards.back();
        m_cards.pop_back();
    }
    while (!m_nicDlls.empty()) {
        delete m_nicDlls.back();
        m_nicDlls.pop_back();
    }
}

int CAdapterSet::CollectAdapters(CNicDll* dll, const AdapterFound& found)
{
    int reported = 0;
    for (int index = 0; CardCount() < MAX_CARDS; ++index) {
        CNicText name;
        int result = dll->m_entry.CardName(index, name.Buffer());
        if (result == 0)
            break;
        // The index is the plug-in's own: after a plug-in with two adapters, the next one's
        // adapter 0 becomes Card(2).
        auto* card = new CNicCard(dll, index);
        card->m_name = name.Text();
        m_cards.push_back(card);
        ++reported;
        found(*card, name.Text());
        // A result of 1 asks on; another non-zero result still counts this adapter, but as the
        // last.
        if (result != 1)
            break;
    }
    return reported;
}

int CAdapterSet::Enumerate(const char* list, const AdapterFound& found)
{
    Release();
    const char* remaining = list;
    for (;;) {
        const char* separator = strchr(remaining, ';');
        CString element = separator ? CString(remaining).Left(static_cast<int>(separator - remaining))
                                    : CString(remaining);
        // With "a;;b" the second element is empty, so b is not loaded.
        if (element.IsEmpty() || PluginCount() >= MAX_NIC_DLLS || CardCount() >= MAX_CARDS)
            break;

        auto* dll = new CNicDll;
        if (dll->Load(element) != 0)
            delete dll;
        else if (CollectAdapters(dll, found) == 0)
            delete dll;
        else
            m_nicDlls.push_back(dll);

        if (!separator)
            break;
        remaining = separator + 1;
    }
    return CardCount();
}
