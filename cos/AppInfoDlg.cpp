#include "AppInfoDlg.h"
#include "ModuleState.h"
#include "resource.h"
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct ProtocolBox {
    int id;
    uint32_t bit;
};
const ProtocolBox PROTOCOL_BOXES[] = {
    { IDC_PROTO_TCP, COS_PROTO_TCP },
    { IDC_PROTO_UDP, COS_PROTO_UDP },
    { IDC_PROTO_IPX, COS_PROTO_IPX },
};
const int PORT_DIGITS = 5;

} // namespace

CAppInfoDlg::CAppInfoDlg(const CPriorityRules& rules, PriorityEntry& entry, CWnd* parent)
    : CDialog(IDD_APPINFO, parent), m_rules(rules), m_entry(entry)
{
}

BOOL CAppInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_editMode = m_entry.name[0] != '\0';

    CWnd name = GetDlgItem(IDC_APP_NAME);
    name.SetWindowText(m_entry.name);
    if (m_editMode)
        name.SendMessage(EM_SETREADONLY, TRUE);

    for (const ProtocolBox& box : PROTOCOL_BOXES) {
        CWnd check = GetDlgItem(box.id);
        check.SendMessage(BM_SETCHECK, (m_entry.protocol & box.bit) ? BST_CHECKED : BST_UNCHECKED);
        if (m_entry.builtIn)
            check.EnableWindow(FALSE);
    }
    GetDlgItem(IDC_PRIORITY).SendMessage(CB_SETCURSEL, static_cast<WPARAM>(m_entry.priority));
    ShowNumber(IDC_RANGE_START, m_entry.rangeStart);
    ShowNumber(IDC_RANGE_END, m_entry.rangeEnd);
    return TRUE;
}

void CAppInfoDlg::ShowNumber(int id, uint32_t value)
{
    CWnd box = GetDlgItem(id);
    box.SendMessage(EM_LIMITTEXT, PORT_DIGITS);
    box.SetWindowText(std::to_string(static_cast<int32_t>(value)).c_str());
    if (m_entry.builtIn)
        box.SendMessage(EM_SETREADONLY, TRUE);
}

void CAppInfoDlg::OnOK()
{
    if (!TakeName())
        return;
    m_entry.protocol = 0;
    for (const ProtocolBox& box : PROTOCOL_BOXES) {
        if (GetDlgItem(box.id).SendMessage(BM_GETCHECK) == BST_CHECKED)
            m_entry.protocol |= box.bit;
    }
    if (!TakeRange(IDC_RANGE_START, &m_entry.rangeStart) || !TakeRange(IDC_RANGE_END, &m_entry.rangeEnd))
        return;
    if (m_entry.rangeStart > m_entry.rangeEnd) {
        Warn("Port/Socket Start is greater than Port/Socket End!");
        return;
    }
    if (!TakePriority())
        return;
    m_entry.accepted = 1;
    m_entry.enabled = 1;
    EndDialog(IDOK);
}

bool CAppInfoDlg::TakeName()
{
    CWnd box = GetDlgItem(IDC_APP_NAME);
    CString text = box.GetWindowText();
    if (text.IsEmpty()) {
        Warn("Invalid application name!");
        return false;
    }
    // The name must fit the rule whole, and name one registry subkey.
    if (text.GetLength() >= COS_NAME_SIZE) {
        Warn("Application name is too long (at most 127 characters)!");
        return false;
    }
    if (strchr(text, '\\')) {
        Warn("Application name must not contain a backslash (\\)!");
        return false;
    }
    memcpy(m_entry.name, text.GetString(), static_cast<size_t>(text.GetLength()) + 1);
    // Names that differ only in letter case would share one registry subkey.
    if (!m_editMode && m_rules.IsPriorityNameUsedIgnoringCase(m_entry.name)) {
        Warn("Application name already in use!");
        box.SetWindowText("");
        return false;
    }
    return true;
}

bool CAppInfoDlg::TakeRange(int id, uint32_t* value)
{
    // Leading blanks and a sign are allowed and reading stops at the first
    // other character; a negative number is out of range like a large one.
    long long number = strtoll(GetDlgItem(id).GetWindowText(), nullptr, 10);
    if (number < 0 || number > static_cast<long long>(COS_PORT_MAX)) {
        Warn("Port/Socket Start out of range!");
        return false;
    }
    *value = static_cast<uint32_t>(number);
    return true;
}

// The priority is the item the box shows: the selected one, or the item that
// equals the typed text. A typed text that names no item is refused.
bool CAppInfoDlg::TakePriority()
{
    CWnd box = GetDlgItem(IDC_PRIORITY);
    CString typed = box.GetWindowText();
    LRESULT item = box.SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(typed.GetString()));
    if (item == CB_ERR) {
        Warn("Priority out of range!");
        return false;
    }
    m_entry.priority = static_cast<int32_t>(item);
    return true;
}

void CAppInfoDlg::Warn(LPCSTR text)
{
    MessageBoxA(m_hWnd, text, AfxGetAppName(), MB_ICONWARNING | MB_OK);
}
