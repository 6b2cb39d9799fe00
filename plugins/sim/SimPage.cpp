/*
 * Shows the adapter's name in a property page, which reports its own destruction through
 * SimForgetPage.
 */
#include "SimPage.h"
#include "SimResource.h"

CSimPage::CSimPage(LPCSTR adapterName) : CPropertyPage(IDD_SIM_PAGE), m_adapterName(adapterName)
{
}

CSimPage::~CSimPage()
{
    SimForgetPage(this);
}

BOOL CSimPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    GetDlgItem(IDC_SIM_PAGE_NAME).SetWindowText(m_adapterName);
    return TRUE;
}
