// The tests' one view of the main dialog's insides: what a test needs that a
// user cannot reach with window messages (the adapters of the opening, the
// worker behind the Diagnostics page, the rules the Priorities page shows,
// the tray icon's record and timer, the painted title's font). Everything
// else a test does to the dialog it does as a user would.
#pragma once
#include "DiagDialog.h"

class CDiagDialogProbe {
public:
    explicit CDiagDialogProbe(CDiagDialog& dialog) : m_dialog(dialog) {}

    CAdapterSet& Adapters() const { return m_dialog.m_adapters; }
    CPropertySheet& Sheet() const { return m_dialog.m_sheet; }
    CVersionPage& GeneralPage() const { return m_dialog.m_generalPage; }
    CTestPage& TestPage() const { return m_dialog.m_testPage; }
    CLumMain& PriorityPage() const { return m_dialog.m_priorityPage; }
    // The selected adapter's own page, from its plug-in; null when it has none.
    CPropertyPage* NicPage() const { return m_dialog.m_nicPage; }
    CPriorityRules& Rules() const { return m_dialog.m_rules; }
    CCardListBox* CardList() const { return m_dialog.m_cardList; }
    CTrayIcon& TrayIcon() const { return m_dialog.m_trayIcon; }
    UINT_PTR TrayTimer() const { return m_dialog.m_trayTimer; }
    HICON LinkUpIcon() const { return m_dialog.m_linkUpIcon; }
    HICON LinkDownIcon() const { return m_dialog.m_linkDownIcon; }
    CFont& TitleFont() const { return m_dialog.m_titleFont; }
    const CString& TitleText() const { return m_dialog.m_titleText; }

private:
    CDiagDialog& m_dialog;
};

inline CDiagDialogProbe Probe(CDiagDialog& dialog)
{
    return CDiagDialogProbe(dialog);
}
