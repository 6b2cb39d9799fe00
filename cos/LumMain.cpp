#include "LumMain.h"
#include "AppInfoDlg.h"
#include "ApplyPriorities.h"
#include "ControlFocus.h"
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
        // A rule may have several protocol bits: TCP and UDP together give "TCP/UDP".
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
    // The built-in NETBIOS rule becomes NETBIOS, X, TCP, 137, 139, 0, with a tab between the
    // fields.
    row.Format("%s\t%c\t%s\t%d\t%d\t%d", entry.name, entry.enabled ? 'X' : ' ',
               ProtocolText(entry.protocol).GetString(), static_cast<int>(entry.rangeStart),
               static_cast<int>(entry.rangeEnd), static_cast<int>(entry.priority));
    return row;
}

CString SkippedRulesText(size_t count)
{
    CString text;
    if (count == 1)
        text = "1 stored rule cannot be shown here and is left as it is.";
    else if (count > 1)
        text.Format("%u stored rules cannot be shown here and are left as they are.", static_cast<unsigned>(count));
    return text;
}

CString DriverLimitText(size_t entries)
{
    CString text;
    // 255 entries still fit and give an empty text; 256 give "Only 255 of the 256".
    if (entries > COS_DRIVER_ENTRIES)
        text.Format("Only %u of the %u switched-on entries can reach the driver.",
                    static_cast<unsigned>(COS_DRIVER_ENTRIES), static_cast<unsigned>(entries));
    return text;
}

CLumMain::CLumMain(CPriorityRules& rules) : CPropertyPage(IDD_PRIORITIES), m_rules(rules)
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
    // Exactly 1 counts as on; any other value checks the Disabled button.
    CButton(GetDlgItem(IDC_COS_ENABLED)).SetCheck(m_rules.Enabled() == 1 ? BST_CHECKED : BST_UNCHECKED);
    CButton(GetDlgItem(IDC_COS_DISABLED)).SetCheck(m_rules.Enabled() == 1 ? BST_UNCHECKED : BST_CHECKED);
    // The old rows go first, because their ids stop matching once the rules get new ones.
    RuleList().ResetContent();
    for (PriorityEntry* entry = m_rules.Entries(); entry; entry = entry->next) {
        int row = RuleList().AddString(FormatPriorityRow(*entry));
        if (row < 0)
            continue;   // no row, so no new id
        entry->id = m_rules.TakeRowId();
        RuleList().SetItemData(row, entry->id);
    }
    ShowNotes();
}

void CLumMain::ShowNotes()
{
    const int EDITING_CONTROLS[] = { IDC_COS_ENABLED, IDC_COS_DISABLED, IDC_COS_NEW, IDC_COS_EDIT,
                                     IDC_COS_DELETE,  IDC_COS_ON,       IDC_COS_OFF };
    for (int id : EDITING_CONTROLS)
        AfxEnableControl(GetDlgItem(id), m_rules.CanStore());
    GetDlgItem(IDC_COS_RIGHTS).ShowWindow(m_rules.CanStore() ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDC_COS_SKIPPED).SetWindowText(SkippedRulesText(m_rules.StoreRecord().foreignSubkeys.size()));
    ShowDriverLimit();
}

void CLumMain::ShowDriverLimit()
{
    GetDlgItem(IDC_COS_DRIVER_LIMIT).SetWindowText(DriverLimitText(DriverEntryCount(m_rules)));
}

CListBox CLumMain::RuleList() const
{
    return CListBox(GetDlgItem(IDC_COS_LIST));
}

void CLumMain::AddRow(const PriorityEntry& entry)
{
    // AddString returns the row's sorted position, which need not be the end, so the id is set at
    // that index.
    int row = RuleList().AddString(FormatPriorityRow(entry));
    if (row >= 0)
        RuleList().SetItemData(row, entry.id);
}

PriorityEntry* CLumMain::SelectedRule(int* row) const
{
    *row = RuleList().GetCurSel();
    // GetCurSel answers with a negative value when no row is selected.
    if (*row < 0)
        return nullptr;
    // The row index cannot serve as a place in the rule list: rows are sorted, while new rules are
    // linked at the front. The id ties the two together.
    return m_rules.FindPriorityById(static_cast<int32_t>(RuleList().GetItemData(*row)));
}

// The row leaves and comes back at its sorted place, unselected.
void CLumMain::ShowRuleAgain(int row, const PriorityEntry& entry)
{
    // A list box cannot change a row's text in place.
    RuleList().DeleteString(row);
    AddRow(entry);
}

void CLumMain::OnEnabled()
{
    // The switch does not alter how many entries the rules make, so the limit note needs no
    // update.
    m_rules.SetEnabled(1);
}

void CLumMain::OnDisabled()
{
    m_rules.SetEnabled(0);
}

void CLumMain::OnNew()
{
    PriorityEntry edit = {};
    if (!RunRuleDialog(edit))
        return;
    // The id must be set before linking, because LinkNewPriority keeps a copy. Set later, the copy
    // would lack the id that the row carries, and selecting the row would not find the rule.
    edit.id = m_rules.TakeRowId();
    // A rule that could not be kept gets no row: the page shows only rules
    // that OK will store.
    if (m_rules.LinkNewPriority(edit))
        AddRow(edit);
    ShowDriverLimit();
}

void CLumMain::OnEdit()
{
    int row;
    PriorityEntry* entry = SelectedRule(&row);
    if (!entry)
        return;
    // The dialog works on a copy, so cancelling leaves the rule as it was.
    PriorityEntry edit = *entry;
    if (!RunRuleDialog(edit))
        return;
    // Only these four fields are taken back; name, switch, id and the link to the next rule stay
    // the list's own.
    entry->protocol = edit.protocol;
    entry->rangeStart = edit.rangeStart;
    entry->rangeEnd = edit.rangeEnd;
    entry->priority = edit.priority;
    ShowRuleAgain(row, *entry);
    ShowDriverLimit();
}

bool CLumMain::RunRuleDialog(PriorityEntry& edit)
{
    // A copied rule can still carry the mark from the dialog that created it; without the reset,
    // Cancel would then count as accepted.
    edit.accepted = 0;
    // No parent given: the dialog is owned by, and disables, the main dialog,
    // so nothing on the page changes the rules while it is open.
    CAppInfoDlg dialog(m_rules, edit, nullptr);
    dialog.DoModal();
    return edit.accepted != 0;
}

void CLumMain::OnDelete()
{
    int row;
    PriorityEntry* entry = SelectedRule(&row);
    // Built-in rules cannot be deleted, but On and Off work on them.
    if (!entry || entry->builtIn)
        return;
    // Frees the rule, so entry must not be used after this; the row is removed by its index.
    m_rules.DeletePriority(entry);
    RuleList().DeleteString(row);
    // The following row has moved up to this index, so repeated Delete works down the list. After
    // the bottom row is deleted there is no such row to select.
    RuleList().SetCurSel(row);
    ShowDriverLimit();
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
    // A switched-off rule keeps its row but makes no driver entries, so the limit note can change:
    // a TCP and UDP rule alone may account for two.
    entry->enabled = enabled;
    ShowRuleAgain(row, *entry);
    ShowDriverLimit();
}
