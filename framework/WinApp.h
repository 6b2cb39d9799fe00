// CWinApp: the one application object of a module. Its message map handles
// messages posted to the user-interface thread itself (no window).
#pragma once
#include "CmdTarget.h"
#include "Wnd.h"
#include <functional>

class CWinApp : public CCmdTarget {
    DECLARE_MESSAGE_MAP()
public:
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    // Called once when the program starts; FALSE ends the program at once
    // without running the message loop.
    virtual BOOL InitInstance() { return TRUE; }
    // The thread's message loop; returns the exit code.
    virtual int Run();
    // Called when the program ends; returns the exit code.
    virtual int ExitInstance() { return 0; }

    // Hands a message posted to the thread to the application's message map.
    BOOL DispatchThreadMessage(const MSG& msg);

    // Prepares the common controls (property sheets, list views, progress bars).
    void Enable3dControls();

    LPCSTR m_pszAppName = nullptr;
};

// The one message pump of a thread, for the application's loop and each
// modal dialog's: takes messages until keepGoing() is false or WM_QUIT
// comes. A message posted to the thread itself (timers aside) goes to the
// application's message map; any other goes first to preTranslate, when
// given (true: handled there), then to its window. Returns true when
// WM_QUIT ended it, with its code in quitCode.
bool AfxPumpMessages(const std::function<bool()>& keepGoing, const std::function<bool(MSG*)>& preTranslate,
                     int& quitCode);
