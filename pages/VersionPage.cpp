#include "VersionPage.h"
#include "AdapterSet.h"
#include "CardFacts.h"
#include "NicCard.h"
#include "resource.h"
#include <iterator>

namespace {

// The field of each summary index; index 9 is the notice line, which is
// emptied rather than filled. Indices from 11 on are not shown.
const int SUMMARY_FIELDS[] = {
    IDC_INSTANCE_ID, IDC_DESCRIPTION, IDC_ADAPTER_VERSION, IDC_MAC_ADDRESS, IDC_BUS_SLOT_FUNC,
    IDC_MEMORY_ADDRESS, IDC_IMAGE_PATH, IDC_DRIVER_VERSION, IDC_LAST_MODIFIED, IDC_NOTICE, IDC_COPYRIGHT,
};
const int NOTICE_INDEX = 9;

// Emptied, in this order, when there is no adapter.
const int FIELDS_TO_EMPTY[] = {
    IDC_BUS_SLOT_FUNC, IDC_MAC_ADDRESS, IDC_INSTANCE_ID, IDC_MEMORY_ADDRESS, IDC_IMAGE_PATH,
    IDC_DESCRIPTION, IDC_DRIVER_VERSION, IDC_COPYRIGHT, IDC_LAST_MODIFIED, IDC_ADAPTER_VERSION,
};

} // namespace

CVersionPage::CVersionPage(CAdapterSet& adapters) : CPropertyPage(IDD_GENERAL), m_adapters(adapters)
{
}

BOOL CVersionPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_notice.SubclassDlgItem(IDC_NOTICE, this);
    m_notice.ShowWindow(SW_SHOW);
    UpdateCardSummary();
    return TRUE;
}

void CVersionPage::UpdateCardSummary()
{
    CNicCard* card = m_adapters.GetCurrentCard();
    if (!card) {
        for (int id : FIELDS_TO_EMPTY)
            GetDlgItem(id).SetWindowText("");
        m_notice.SetWindowText("");
        // The notice has no background of its own; let the page show through.
        ::InvalidateRect(m_notice.m_hWnd, nullptr, TRUE);
        return;
    }

    WalkCardSummary(*card, [this](int index, const char* value) {
        if (index == NOTICE_INDEX)
            m_notice.SetWindowText("");
        else if (index < static_cast<int>(std::size(SUMMARY_FIELDS)))
            GetDlgItem(SUMMARY_FIELDS[index]).SetWindowText(value);
    });
}
