#include "LumMain.h"
#include "AppInfoDlg.h"
#include "resource.h"
#include <iterator>
#include <utility>

BEGIN_MESSAGE_MAP(CLumMain, CPropertyPage)
    ON_BN_CLICKED(IDC_COS_ENABLED, &CLumMain::OnEnabled)
    ON_BN_CLICKED(IDC_COS_DISABLED, &CLumMain::OnDisabled)
    ON_BN_CLICKED(IDC_COS_NEW, &CLumMain::OnNew)
    ON_BN_CLICKED(IDC_COS_EDIT, &CLumMain::OnEdit)
    ON_BN_CLICKED(IDC_COS_DELETE, &CLumMain::OnDelete)
    ON_BN_CLICKED(IDC_COS_ON, &CLumMain::OnSwitchOn)
    ON_BN_CLICKED(IDC_COS_OFF, &CLumMain::OnSwitchOff)
END_MESSAGE_MAP()

namespace {

// Column positions in dialog units, under the labels above the list.
const int ROW_TAB_STOPS[] = { 0, 80, 105, 160, 190, 235 };

CString ProtocolText(uint32_t protocol)
{
    CString text;
    for (auto [bit, name] : { std::pair { COS_PROTO_TCP, "TCP" }, { COS_PROTO_UDP, "UDP" }, { COS_PROTO_IPX, "IPX" } }) {
        if (!(protocol & bit))
            continue;
        if (!text.IsEmpty())
            text += "/";
        text += name;
    }
    return text;
}

} // namespace

CString FormatPriorityRow(const PriorityEntry& entry)
{
    CString row;
    row.Format("%s\t%c\t%s\t%d\t%d\t%d", entry.name, entry.enabled ? 'X' : ' ',
               ProtocolText(entry.protocol).GetString(), static_cast<int>(entry.rangeStart),
               static_cast<int>(entry.rangeEnd), static_cast<int>(entry.priority));
    return row;
}

CLumMain::CLumMain() : CPropertyPage(IDD_PRIORITIES)
{
}

BOOL CLumMain::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    RuleList().SendMessage(LB_SETTABSTOPS, std::size(ROW_TAB_STOPS), reinterpret_cast<LPARAM>(ROW_TAB_STOPS));
    ShowRules();
    return TRUE;
}

void CLumMain::ShowRules()
{
    CButton(GetDlgItem(IDC_COS_ENABLED)).SetCheck(PriorityEnabled == 1 ? BST_CHECKED : BST_UNCHECKED);
    CButton(GetDlgItem(IDC_COS_DISABLED)).SetCheck(PriorityEnabled == 1 ? BST_UNCHECKED : BST_CHECKED);
    RuleList().ResetContent();
    for (PriorityEntry* entry = PriorityList; entry; entry = entry->next) {
        int row = RuleList().AddString(FormatPriorityRow(*entry));
        if (row < 0)
            continue;   // no row, so no new id
        entry->id = NextEntryId++;
        RuleList().SetItemData(row, entry->id);
    }
}

CListBox CLumMain::RuleList() const
{
    return CListBox(GetDlgItem(IDC_COS_LIST));
}

void CLumMain::AddRow(const PriorityEntry& entry)
{
    int row = RuleList().AddString(FormatPriorityRow(entry));
    if (row >= 0)
        RuleList().SetItemData(row, entry.id);
}

PriorityEntry* CLumMain::SelectedRule(int* row) const
{
    *row = RuleList().GetCurSel();
    if (*row < 0)
        return nullptr;
    return FindPriorityById(static_cast<int32_t>(RuleList().GetItemData(*row)));
}

// The row leaves and comes back at its sorted place, unselected.
void CLumMain::ShowRuleAgain(int row, const PriorityEntry& entry)
{
    RuleList().DeleteString(row);
    AddRow(entry);
}

void CLumMain::OnEnabled()
{
    PriorityEnabled = 1;
}

void CLumMain::OnDisabled()
{
    PriorityEnabled = 0;
}

void CLumMain::OnNew()
{
    EditEntry.name[0] = '\0';
    EditEntry.protocol = 0;
    EditEntry.priority = 0;
    EditEntry.rangeStart = 0;
    EditEntry.rangeEnd = 0;
    EditEntry.accepted = 0;
    EditEntry.builtIn = 0;
    CAppInfoDlg dialog(nullptr);
    dialog.DoModal();
    if (!EditEntry.accepted)
        return;
    EditEntry.id = NextEntryId++;
    // A rule that could not be kept gets no row: the page shows only rules
    // that OK will store.
    if (LinkNewPriority(EditEntry))
        AddRow(EditEntry);
}

void CLumMain::OnEdit()
{
    int row;
    PriorityEntry* entry = SelectedRule(&row);
    if (!entry)
        return;
    EditEntry = *entry;
    EditEntry.accepted = 0;
    CAppInfoDlg dialog(nullptr);
    dialog.DoModal();
    if (!EditEntry.accepted)
        return;
    entry->protocol = EditEntry.protocol;
    entry->rangeStart = EditEntry.rangeStart;
    entry->rangeEnd = EditEntry.rangeEnd;
    entry->priority = EditEntry.priority;
    ShowRuleAgain(row, *entry);
}

void CLumMain::OnDelete()
{
    int row;
    PriorityEntry* entry = SelectedRule(&row);
    if (!entry || entry->builtIn)
        return;
    DeletePriority(entry);
    RuleList().DeleteString(row);
    RuleList().SetCurSel(row);
}

void CLumMain::OnSwitchOn()
{
    SwitchSelected(1);
}

void CLumMain::OnSwitchOff()
{
    SwitchSelected(0);
}

void CLumMain::SwitchSelected(int32_t enabled)
{
    int row;
    PriorityEntry* entry = SelectedRule(&row);
    if (!entry)
        return;
    entry->enabled = enabled;
    ShowRuleAgain(row, *entry);
}
