#include "AppInfoDlg.h"
#include "ModuleState.h"
#include "PriorityList.h"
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

CAppInfoDlg::CAppInfoDlg(CWnd* parent) : CDialog(IDD_APPINFO, parent)
{
}

BOOL CAppInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_editMode = EditEntry.name[0] != '\0';

    CWnd name = GetDlgItem(IDC_APP_NAME);
    name.SetWindowText(EditEntry.name);
    if (m_editMode)
        name.SendMessage(EM_SETREADONLY, TRUE);

    for (const ProtocolBox& box : PROTOCOL_BOXES) {
        CWnd check = GetDlgItem(box.id);
        check.SendMessage(BM_SETCHECK, (EditEntry.protocol & box.bit) ? BST_CHECKED : BST_UNCHECKED);
        if (EditEntry.builtIn)
            check.EnableWindow(FALSE);
    }
    GetDlgItem(IDC_PRIORITY).SendMessage(CB_SETCURSEL, static_cast<WPARAM>(EditEntry.priority));
    ShowNumber(IDC_RANGE_START, EditEntry.rangeStart);
    ShowNumber(IDC_RANGE_END, EditEntry.rangeEnd);
    return TRUE;
}

void CAppInfoDlg::ShowNumber(int id, uint32_t value)
{
    CWnd box = GetDlgItem(id);
    box.SendMessage(EM_LIMITTEXT, PORT_DIGITS);
    box.SetWindowText(std::to_string(static_cast<int32_t>(value)).c_str());
    if (EditEntry.builtIn)
        box.SendMessage(EM_SETREADONLY, TRUE);
}

void CAppInfoDlg::OnOK()
{
    if (!TakeName())
        return;
    EditEntry.protocol = 0;
    for (const ProtocolBox& box : PROTOCOL_BOXES) {
        if (GetDlgItem(box.id).SendMessage(BM_GETCHECK) == BST_CHECKED)
            EditEntry.protocol |= box.bit;
    }
    if (!TakeRange(IDC_RANGE_START, &EditEntry.rangeStart) || !TakeRange(IDC_RANGE_END, &EditEntry.rangeEnd))
        return;
    if (EditEntry.rangeStart > EditEntry.rangeEnd) {
        Warn("Port/Socket Start is greater than Port/Socket End!");
        return;
    }
    if (!TakePriority())
        return;
    EditEntry.accepted = 1;
    EditEntry.enabled = 1;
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
    memcpy(EditEntry.name, text.GetString(), static_cast<size_t>(text.GetLength()) + 1);
    // Names that differ only in letter case would share one registry subkey.
    if (!m_editMode && IsPriorityNameUsedIgnoringCase(EditEntry.name)) {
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
    EditEntry.priority = static_cast<int32_t>(item);
    return true;
}

void CAppInfoDlg::Warn(LPCSTR text)
{
    MessageBoxA(m_hWnd, text, AfxGetAppName(), MB_ICONWARNING | MB_OK);
}
