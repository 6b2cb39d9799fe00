// CDiagDialog: the "Information and Diagnostics" dialog: the adapter list, the
// property sheet with the information pages and the selected adapter's own
// page, and the painted title beside OK and Cancel.
#pragma once
#include "CardListBox.h"
#include "CosFailures.h"
#include "Dialog.h"
#include "Gdi.h"
#include "LumMain.h"
#include "PropertySheet.h"
#include "TestPage.h"
#include "TrayIcon.h"
#include "VersionPage.h"
#include <string>

class CAdapterSet;
class CNicCard;

class CDiagDialog : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    // adapters: filled by the dialog from the registry's plug-in list; the
    // caller owns them and releases them after the dialog has gone.
    CDiagDialog(CWnd* parent, CAdapterSet& adapters);
    ~CDiagDialog() override;

    // Loads the plug-ins named in the registry and lists their adapters;
    // returns the number of adapters.
    int EnumerateAdapters();
    // Makes adapter index the selected one, in the list and in its plug-in.
    void SelectAdapter(int index);
    void SetTitleFont(const CString& face, int height, int weight, BOOL underline);
    void SetTitleText(const CString& text) { m_titleText = text; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Ctrl+Tab and the like switch the sheet's pages; the rest is the dialog's.
    BOOL PreTranslateMessage(MSG* msg) override;
    // None: the dialog runs beside its host (a Control Panel window stays
    // usable, also while the dialog waits in the notification area).
    HWND ModalOwner() const override { return nullptr; }

    // Shows the current adapter's link state and frame counts in the icon.
    void RefreshTrayIcon();
    // One tick of the link monitor.
    void OnTrayTimer();
    // Instead of ending: keep the icon, hide the dialog, keep monitoring.
    void HideToTray();
    // "&Open" from the icon, or a second opening of the applet: the dialog
    // comes back in front.
    void OnTrayOpen();
    static void CALLBACK TrayTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

    // The whole support report as text (UTF-8, CRLF): every adapter of every
    // plug-in. The current adapter stays the selected one in its plug-in.
    std::string SupportReportText();

protected:
    void OnPaint();
    void OnAdapterSelChange();
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnTrayCheck();
    LRESULT OnTrayCallback(WPARAM id, LPARAM mouseMessage);
    // The shell has started again, without the icon.
    LRESULT OnTaskbarCreated(WPARAM, LPARAM);
    // SUPPORT_REPORT_MESSAGE: the report's size with its NUL, written into
    // buffer when capacity holds it.
    LRESULT OnSupportReport(WPARAM capacity, LPARAM buffer);

private:
    // The tests' one view of these members (tests/support/DialogProbe.h).
    friend class CDiagDialogProbe;

    CAdapterSet& m_adapters;
    CFont m_titleFont;
    CString m_titleText;
    UINT_PTR m_trayTimer = 0;
    CPropertyPage* m_nicPage = nullptr;
    CPropertySheet m_sheet;
    CVersionPage m_generalPage;
    CTestPage m_testPage;
    // The priority rules of this opening; the page shows and changes them.
    CPriorityRules m_rules;
    CLumMain m_priorityPage;
    CCardListBox* m_cardList = nullptr;
    CTrayIcon m_trayIcon;
    HICON m_linkUpIcon = nullptr;
    HICON m_linkDownIcon = nullptr;
    // The report whose size was last asked for, handed out by the call that
    // gives room for it, so that the size told is the size written.
    std::string m_askedReport;

    void AddSystemMenuItems();
    void CreateSheet();
    // Adds the Priorities page and loads the rules when the registry asks for it.
    void AddPrioritiesPage();
    // After OK or Cancel only hid the dialog: the rules as stored come back,
    // so the page and a later OK start again from what the registry holds.
    void ReloadPriorities();
    // Tells the user which steps of OK failed, and why.
    void ReportApplyFailures(const CosFailures& failures);
    void CreateCardList();
    // Puts the list and the sheet first in the tab order.
    void PutListAndSheetFirst();
    // The window rectangle of a control in this dialog's client coordinates.
    RECT ControlRect(int id) const;
    bool TrayBoxChecked() const;
    // The tray's icon for the link state, loaded on first use.
    HICON LinkStateIcon(bool linkUp);
    // With the tray box checked the dialog hides (true); else the icon goes.
    bool HideInsteadOfEnding();
    void StartTrayTimer();
};

// Asked by an adapter's page of its root window (wParam: capacity in bytes,
// lParam: a char buffer): the whole support report, as OnSupportReport says.
constexpr char SUPPORT_REPORT_MESSAGE[] = "Kr220dia.SupportReport";

// The icon's callback message, and the link monitor's timer and period.
constexpr UINT WM_TRAY_CALLBACK = WM_USER + 12;
constexpr UINT_PTR TRAY_TIMER_ID = 1036;
constexpr UINT TRAY_TIMER_MS = 2000;

// Colours and layout of the painted title.
constexpr COLORREF TITLE_COLOUR = RGB(0, 53, 180);
constexpr COLORREF TITLE_LINE_COLOUR = RGB(176, 130, 100);
