/*
 * Registers the application object with its module and runs the thread's message loop. The pump
 * sends messages without a window to the application's map and the others to their windows, after
 * an optional filter.
 */
#include "WinApp.h"
#include "Guard.h"
#include "ModuleState.h"
#include <commctrl.h>

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR appName) : m_pszAppName(appName)
{
    AfxGetModuleState()->m_pCurrentWinApp = this;
}

CWinApp::~CWinApp()
{
    // Leaves the entry alone if another application object has since replaced this one.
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
    AfxRunGuarded(AfxUnexpected::Terminate, [&] { entry->thunk(this, msg.wParam, msg.lParam); });
    return TRUE;
}

int CWinApp::Run()
{
    int quitCode = 0;
    // The condition is constantly true, so only WM_QUIT or a failing GetMessageA ends this loop.
    AfxPumpMessages([] { return true; }, nullptr, quitCode);
    return ExitInstance();
}

bool AfxPumpMessages(const std::function<bool()>& keepGoing, const std::function<bool(MSG*)>& preTranslate,
                     int& quitCode)
{
    MSG msg;
    while (keepGoing()) {
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        // GetMessageA gives 0 for WM_QUIT and -1 for an error; only the first returns true.
        if (got <= 0) {
            quitCode = static_cast<int>(msg.wParam);
            return got == 0;
        }
        // A timer without a window stays on the normal path because DispatchMessageA calls its
        // timer procedure.
        if (!msg.hwnd && msg.message != WM_TIMER) {
            if (CWinApp* app = AfxGetApp())
                app->DispatchThreadMessage(msg);
            continue;
        }
        if (preTranslate && preTranslate(&msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return false;
}
