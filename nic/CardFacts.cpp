/*
 * Reads an adapter's facts through its card and its plug-in's entry points, and passes them on as
 * text or as a CardStatus.
 */
#include "CardFacts.h"
#include "NicCard.h"
#include "NicText.h"

void WalkCardSummary(CNicCard& card, const std::function<void(int index, const char* value)>& visit)
{
    const NicEntryPoints& plugin = card.m_dll->m_entry;
    plugin.CardSummaryName(0);
    for (int index = 0; index < NIC_LIST_LIMIT && plugin.CardSummaryName(index); ++index) {
        CNicText value;
        // A value that can't be read is still visited, as empty text, so no index is skipped.
        CString text = card.GetSummaryValue(index, value.Buffer()) ? value.Text() : CString();
        visit(index, text);
    }
}

CardStatus ReadCardStatus(CNicCard& card)
{
    CardStatus status;
    status.framesReceived = card.GetFramesReceived();
    status.framesSent = card.GetFramesSent();
    status.link = card.m_dll->m_entry.LinkState() != 0;
    return status;
}

CString FrameCountsText(const CardStatus& status)
{
    CString text;
    // Sent comes first: 12 sent and 30 received give "12 tx/30 rx".
    text.Format("%d tx/%d rx", status.framesSent, status.framesReceived);
    return text;
}
