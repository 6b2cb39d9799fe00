#include "DiagApp.h"
#include "PostedString.h"

BEGIN_MESSAGE_MAP(CDiagApp, CWinApp)
    ON_THREAD_MESSAGE(WM_LOG_TEXT, &CDiagApp::OnLogText)
END_MESSAGE_MAP()

BOOL CDiagApp::InitInstance()
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, SINGLE_INSTANCE_MUTEX);
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return FALSE;
    }
    // The mutex stays open: its name is taken until the process ends.
    Enable3dControls();
    m_applet.OnDblClk(nullptr, 0, 0);
    return FALSE;
}

LRESULT CDiagApp::OnLogText(WPARAM, LPARAM lParam)
{
    // Any program can post this message; only a text of ours is taken.
    if (CString* text = AfxTakePostedString(lParam)) {
        m_applet.ForwardLogText(text);
        delete text;
    }
    return 1;
}
