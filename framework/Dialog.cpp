#include "Dialog.h"
#include "Exception.h"
#include "ModuleState.h"
#include "WinApp.h"
#include <exception>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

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
    try {
        INT_PTR result = dialog->OnInitDialog();
        // A top-level dialog left where its template put it opens centred.
        RECT after;
        ::GetWindowRect(window, &after);
        if (!(dialog->GetStyle() & WS_CHILD) && ::EqualRect(&before, &after))
            dialog->CenterWindow();
        return result;
    } catch (CException* e) {
        // The dialog still opens; what initialisation did so far stays.
        return ReportHandlerException(e, window, WM_INITDIALOG);
    } catch (...) {
        std::terminate();
    }
}

BOOL CDialog::Create(CWnd* parent)
{
    if (parent)
        m_parent = parent;
    LPCSTR name = MAKEINTRESOURCEA(m_templateId);
    HWND window = ::CreateDialogParamA(AfxFindResourceHandle(name, MAKEINTRESOURCEA(5) /* RT_DIALOG */), name,
                                       m_parent ? m_parent->m_hWnd : nullptr, &DialogProc,
                                       reinterpret_cast<LPARAM>(this));
    return window != nullptr;
}

INT_PTR CDialog::DoModal()
{
    HWND parent = m_parent ? m_parent->m_hWnd : nullptr;
    bool reenableParent = parent && ::IsWindowEnabled(parent);
    if (reenableParent)
        ::EnableWindow(parent, FALSE);

    m_modalResult = -1;
    m_inModalLoop = true;
    if (Create()) {
        if (m_inModalLoop) {
            if (!IsWindowVisible())
                ShowWindow(SW_SHOWNORMAL);
            RunModalLoop();
        }
        if (m_hWnd) {
            ShowWindow(SW_HIDE);
            DestroyWindow();
        }
    }
    m_inModalLoop = false;

    if (reenableParent) {
        ::EnableWindow(parent, TRUE);
        ::SetActiveWindow(parent);
    }
    return m_modalResult;
}

void CDialog::RunModalLoop()
{
    MSG msg;
    while (m_inModalLoop && m_hWnd) {
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0)
                ::PostQuitMessage(static_cast<int>(msg.wParam));  // let the outer loop see it too
            break;
        }
        // Messages posted to the thread itself go to the application's map.
        if (!msg.hwnd && msg.message != WM_TIMER) {
            if (CWinApp* app = AfxGetApp())
                app->DispatchThreadMessage(msg);
            continue;
        }
        if (!::IsDialogMessageA(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
}

void CDialog::EndDialog(int result)
{
    m_modalResult = result;
    m_inModalLoop = false;
    if (m_hWnd)
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);  // wake the loop
}
