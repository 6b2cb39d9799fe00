#include "WinApp.h"
#include "Exception.h"
#include "ModuleState.h"
#include <commctrl.h>
#include <exception>

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR appName) : m_pszAppName(appName)
{
    AfxGetModuleState()->m_pCurrentWinApp = this;
}

CWinApp::~CWinApp()
{
    if (AfxGetModuleState()->m_pCurrentWinApp == this)
        AfxGetModuleState()->m_pCurrentWinApp = nullptr;
}

void CWinApp::Enable3dControls()
{
    INITCOMMONCONTROLSEX controls = { sizeof(controls), ICC_WIN95_CLASSES };
    ::InitCommonControlsEx(&controls);
}

BOOL CWinApp::DispatchThreadMessage(const MSG& msg)
{
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(msg.message, 0, 0);
    if (!entry)
        return FALSE;
    try {
        entry->thunk(this, msg.wParam, msg.lParam);
    } catch (CException* e) {
        e->ReportError(MB_ICONSTOP);
        e->Delete();
    } catch (...) {
        std::terminate();
    }
    return TRUE;
}

int CWinApp::Run()
{
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!msg.hwnd && msg.message != WM_TIMER && DispatchThreadMessage(msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return ExitInstance();
}
