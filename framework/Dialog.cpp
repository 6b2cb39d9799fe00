#include "Dialog.h"
#include "Guard.h"
#include "ModuleState.h"
#include "WinApp.h"
#include <cstring>

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent)
{
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM, LPARAM l)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    return InitDialogWindow(reinterpret_cast<CDialog*>(l), window);
}

INT_PTR CDialog::InitDialogWindow(CDialog* dialog, HWND window)
{
    dialog->BindWindow(window);
    RECT before;
    ::GetWindowRect(window, &before);
    INT_PTR result = 0;
    bool initialised = AfxRunGuarded(AfxUnexpected::Terminate, [&] {
        result = dialog->OnInitDialog();
        // A top-level dialog left where its template put it opens centred.
        RECT after;
        ::GetWindowRect(window, &after);
        if (!(dialog->GetStyle() & WS_CHILD) && ::EqualRect(&before, &after))
            dialog->CenterWindow();
    });
    // After a failure the dialog still opens; what initialisation did so far stays.
    return initialised ? result : FailedHandlerResult(window, WM_INITDIALOG);
}

BOOL CDialog::OnInitDialog()
{
    ExecuteDlgInit();
    return TRUE;
}

void CDialog::ExecuteDlgInit()
{
    LPCSTR name = MAKEINTRESOURCEA(m_templateId);
    LPCSTR type = MAKEINTRESOURCEA(240);
    HINSTANCE module = AfxFindResourceHandle(name, type);
    HRSRC resource = ::FindResourceA(module, name, type);
    if (!resource)
        return;
    const BYTE* data = static_cast<const BYTE*>(::LockResource(::LoadResource(module, resource)));
    DWORD size = ::SizeofResource(module, resource);
    if (!data)
        return;

    // Records of: control id (16 bits), message (16 bits), text length
    // (32 bits), text with its NUL. The messages are the 16-bit ones.
    const DWORD HEADER = 8;
    for (DWORD at = 0; at + HEADER <= size;) {
        WORD id, message;
        DWORD length;
        memcpy(&id, data + at, 2);
        memcpy(&message, data + at + 2, 2);
        memcpy(&length, data + at + 4, 4);
        if (id == 0 || length > size - at - HEADER)
            break;
        const char* text = reinterpret_cast<const char*>(data + at + HEADER);
        at += HEADER + length;
        if (length == 0 || text[length - 1] != '\0')
            continue;
        UINT add = message == 0x0403 ? CB_ADDSTRING : message == 0x0401 ? LB_ADDSTRING : 0;
        if (add)
            ::SendDlgItemMessageA(m_hWnd, id, add, 0, reinterpret_cast<LPARAM>(text));
    }
}

BOOL CDialog::Create(CWnd* parent)
{
    if (parent)
        m_parent = parent;
    return CreateOwned(m_parent ? m_parent->m_hWnd : nullptr);
}

BOOL CDialog::CreateOwned(HWND owner)
{
    LPCSTR name = MAKEINTRESOURCEA(m_templateId);
    HWND window = ::CreateDialogParamA(AfxFindResourceHandle(name, MAKEINTRESOURCEA(5) /* RT_DIALOG */), name, owner,
                                       &DialogProc, reinterpret_cast<LPARAM>(this));
    return window != nullptr;
}

HWND CDialog::ModalOwner() const
{
    if (m_parent)
        return m_parent->m_hWnd;
    // Without a parent the dialog is modal to the window the user works in:
    // the active top-level window of this thread, if there is one.
    HWND active = ::GetActiveWindow();
    return active ? ::GetAncestor(active, GA_ROOT) : nullptr;
}

INT_PTR CDialog::DoModal()
{
    HWND owner = ModalOwner();
    bool reenableOwner = owner && ::IsWindowEnabled(owner);
    if (reenableOwner)
        ::EnableWindow(owner, FALSE);

    m_modalResult = -1;
    m_inModalLoop = true;
    if (CreateOwned(owner)) {
        if (m_inModalLoop) {
            if (!IsWindowVisible())
                ShowWindow(SW_SHOWNORMAL);
            RunModalLoop();
        }
        if (m_hWnd)
            ShowWindow(SW_HIDE);
    }
    m_inModalLoop = false;

    // The owner comes back before the dialog goes, so it is the window the
    // system activates next.
    if (reenableOwner) {
        ::EnableWindow(owner, TRUE);
        ::SetActiveWindow(owner);
    }
    if (m_hWnd)
        DestroyWindow();
    return m_modalResult;
}

void CDialog::RunModalLoop()
{
    int quitCode = 0;
    if (AfxPumpMessages([this] { return m_inModalLoop && m_hWnd; },
                        [this](MSG* msg) { return PreTranslateMessage(msg) != FALSE; }, quitCode))
        ::PostQuitMessage(quitCode);   // let the outer loop see it too
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    return ::IsDialogMessageA(m_hWnd, msg);
}

void CDialog::EndDialog(int result)
{
    m_modalResult = result;
    m_inModalLoop = false;
    if (m_hWnd)
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);  // wake the loop
}
