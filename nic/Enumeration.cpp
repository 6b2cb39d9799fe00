/*
 * Turns the plug-in list into loaded plug-ins and one card per reported adapter.
 * EnumerateNicAdapters cuts out and loads one element at a time, then CollectAdapters queries it;
 * the limits on both arrays stop the walk.
 */
#include "Enumeration.h"
#include "NicCard.h"
#include "NicText.h"
#include <cstring>

namespace {

// Asks the plug-in for its adapters, index 0 on, until it says there are no
// more; returns how many it reported.
int CollectAdapters(CNicDll* dll, const AdapterFound& found)
{
    int reported = 0;
    for (int index = 0; g_cardCount < MAX_CARDS; ++index) {
        CNicText name;
        int result = dll->m_entry.CardName(index, name.Buffer());
        // 0 means no adapter at this index, 1 an adapter with more to ask for, and another value
        // the last adapter, which is still recorded.
        if (result == 0)
            break;
        auto* card = new CNicCard(dll, index);
        g_cards[g_cardCount++] = card;
        ++reported;
        found(*card, name.Text());
        if (result != 1)
            break;
    }
    return reported;
}

} // namespace

int EnumerateNicAdapters(const char* list, const AdapterFound& found)
{
    g_cardCount = 0;
    const char* remaining = list;
    for (;;) {
        const char* separator = strchr(remaining, ';');
        CString element = separator ? CString(remaining).Left(static_cast<int>(separator - remaining))
                                    : CString(remaining);
        if (element.IsEmpty() || g_nicDllCount >= MAX_NIC_DLLS || g_cardCount >= MAX_CARDS)
            break;

        auto* dll = new CNicDll;
        // Cards keep a bare pointer to their plug-in, so it is deleted here only when no card was
        // made from it.
        if (dll->Load(element) != 0)
            delete dll;
        else if (CollectAdapters(dll, found) == 0)
            delete dll;
        else
            g_nicDlls[g_nicDllCount++] = dll;

        if (!separator)
            break;
        remaining = separator + 1;
    }
    return g_cardCount;
}
