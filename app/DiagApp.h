// CDiagApp: the application object. Started as a program it allows one copy
// at a time and runs the main dialog once; the process ends with the dialog.
#pragma once
#include "DiagApplet.h"
#include "WinApp.h"

class CDiagApp : public CWinApp {
    DECLARE_MESSAGE_MAP()
public:
    CDiagApp() : CWinApp(nullptr) {}

    BOOL InitInstance() override;

    // WM_LOG_TEXT posted to the thread: hands the text to the current
    // adapter and frees it; a value that is no text of ours is ignored.
    LRESULT OnLogText(WPARAM wParam, LPARAM lParam);

    CDiagApplet m_applet;
};

// Name of the mutex that keeps a second copy of the program from running.
constexpr char SINGLE_INSTANCE_MUTEX[] = "KR220DIA";
