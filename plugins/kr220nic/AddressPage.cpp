/*
 * Fills three list boxes from one snapshot taken when the dialog is initialised. OnInitDialog
 * finds the adapter by its LUID, the Format helpers turn its linked address lists into lines, and
 * FillList puts those into a box. Nothing refreshes the lists afterwards.
 */
#include "AddressPage.h"
#include "AdapterRecords.h"
#include "ModuleState.h"
#include "NicState.h"
#include "Kr220NicResource.h"

namespace {

// Unicast and DNS addresses are not skipped here, because the page shows both; gateways have to be
// asked for explicitly.
const ULONG PAGE_FLAGS = GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST;

template <class Address>
std::vector<std::string> FormatAll(const Address* first)
{
    std::vector<std::string> lines;
    for (const Address* address = first; address; address = address->Next) {
        std::string text = FormatAddress(address->Address);
        if (!text.empty())
            lines.push_back(text);
    }
    return lines;
}

std::vector<std::string> FormatUnicast(const IP_ADAPTER_UNICAST_ADDRESS* first)
{
    std::vector<std::string> lines;
    for (const IP_ADAPTER_UNICAST_ADDRESS* address = first; address; address = address->Next) {
        std::string text = FormatAddress(address->Address);
        if (!text.empty())
            lines.push_back(text + "/" + std::to_string(address->OnLinkPrefixLength));
    }
    return lines;
}

} // namespace

CAddressPage::CAddressPage(const NET_LUID& luid) : CPropertyPage(IDD_ADDRESSES), m_luid(luid)
{
}

CAddressPage::~CAddressPage()
{
    // Every deletion of the page passes here, so CNicState hears of it whoever deletes the page.
    CNicState::Get().ForgetPage(this);
}

BOOL CAddressPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CAdapterRecords records(PAGE_FLAGS);
    // The result points into records, which must therefore stay in scope until the lists are
    // filled.
    const IP_ADAPTER_ADDRESSES* adapter = records.Find(m_luid);
    if (!adapter) {
        FillList(IDC_UNICAST_LIST, { AfxLoadString(IDS_ADAPTER_GONE).GetString() });
        return TRUE;
    }
    FillList(IDC_UNICAST_LIST, FormatUnicast(adapter->FirstUnicastAddress));
    FillList(IDC_GATEWAY_LIST, FormatAll(adapter->FirstGatewayAddress));
    FillList(IDC_DNS_LIST, FormatAll(adapter->FirstDnsServerAddress));
    return TRUE;
}

void CAddressPage::FillList(int id, const std::vector<std::string>& lines)
{
    CWnd list = GetDlgItem(id);
    list.SendMessage(LB_RESETCONTENT);
    if (lines.empty()) {
        CString none = AfxLoadString(IDS_NONE);
        list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none.GetString()));
        return;
    }
    for (const std::string& line : lines)
        list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}
