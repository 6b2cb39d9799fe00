// CDiagApplet: the one applet of this program. Opening it runs the main
// dialog once.
#pragma once
#include "ControlPanel.h"
#include "Messages.h"
#include "String.h"

class CAdapterSet;
class CDiagDialog;

class CDiagApplet : public CControlPanel {
public:
    CDiagApplet() = default;

    LONG OnDblClk(HWND hwndCPl, LPARAM lParam1, LPARAM lParam2) override;
    LONG OnExit() override;
    LONG OnInit() override;
    LONG OnNewInquire(LPARAM lParam1, LPARAM lParam2) override;

    // Passes a log text to the current adapter of the running dialog; with
    // no dialog running it is dropped.
    void ForwardLogText(const CString* text);

    CDiagDialog* m_pDialog = nullptr;    // the dialog while it runs
    CAdapterSet* m_adapters = nullptr;   // the adapters of the running dialog
};

// Terminate handler of the user-interface thread: says so on standard output
// and ends the process with exit code -1.
void term_func();
