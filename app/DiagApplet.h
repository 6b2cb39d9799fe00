// CDiagApplet: the one applet of this program. Opening it runs the main
// dialog once.
#pragma once
#include "ControlPanel.h"
#include "String.h"

class CDiagDialog;

// Message a sender posts to the user-interface thread with a heap CString
// (or null) as lParam, to be added to the current adapter's log.
constexpr UINT WM_LOG_TEXT = WM_USER + 11;

class CDiagApplet : public CControlPanel {
public:
    CDiagApplet() = default;

    LONG OnDblClk(HWND hwndCPl, LPARAM lParam1, LPARAM lParam2) override;
    LONG OnExit() override;
    LONG OnInit() override;
    LONG OnNewInquire(LPARAM lParam1, LPARAM lParam2) override;

    // Passes a log text to the dialog of the current or last run.
    void ForwardLogText(const CString* text);

    CDiagDialog* m_pDialog = nullptr;   // the dialog of the current or last run
};

// Terminate handler of the user-interface thread: says so on standard output
// and ends the process with exit code -1.
void term_func();
