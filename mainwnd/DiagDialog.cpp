#include "DiagDialog.h"
#include "AboutBox.h"
#include "ApplyPriorities.h"
#include "AdapterSet.h"
#include "Branding.h"
#include "CardFacts.h"
#include "DiagErr.h"
#include "Guard.h"
#include "ModulePath.h"
#include "ModuleState.h"
#include "NicCard.h"
#include "PriorityStore.h"
#include "RegistryKey.h"
#include "ScreenScale.h"
#include "SheetFit.h"
#include "Shell.h"
#include "SupportReport.h"
#include <cstring>
#include "resource.h"

BEGIN_MESSAGE_MAP(CDiagDialog, CDialog)
    ON_WM_PAINT()
    ON_LBN_SELCHANGE(IDC_CARD_LIST, &CDiagDialog::OnAdapterSelChange)
    ON_MESSAGE(WM_TRAY_CALLBACK, &CDiagDialog::OnTrayCallback)
    ON_REGISTERED_MESSAGE(AfxTaskbarCreatedMessage(), &CDiagDialog::OnTaskbarCreated)
    ON_WM_SYSCOMMAND()
    ON_BN_CLICKED(IDC_TRAY_CHECK, &CDiagDialog::OnTrayCheck)
    ON_COMMAND(ID_TRAY_OPEN, &CDiagDialog::OnTrayOpen)
    ON_REGISTERED_MESSAGE(RegisterWindowMessageA(SUPPORT_REPORT_MESSAGE), &CDiagDialog::OnSupportReport)
END_MESSAGE_MAP()

namespace {
const DWORD CARD_LIST_STYLE = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY |
                              LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT |
                              LBS_DISABLENOSCROLL;
// Pixels at 96 DPI; ScaleToScreen gives them at the screen's.
const int SHEET_MARGIN = 7;      // the sheet's own border around its tabs
const int TITLE_HEIGHT = 24;     // of the title font
const int TITLE_RAISE = 3;       // the title above the buttons' middle
const int TITLE_LINE_WIDTH = 2;
const int TITLE_FIRST_LINE_BELOW = 2;   // below the text
const int TITLE_LINE_SPACING = 3;       // from the first line to the second

// The notification area shows small icons: the icon's own image of that size
// at the screen's DPI, not a large one shrunk.
HICON LoadTrayIcon(UINT id)
{
    LPCSTR name = MAKEINTRESOURCEA(id);
    return static_cast<HICON>(LoadImageA(AfxFindResourceHandle(name, MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */), name,
                                         IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                         0));
}

} // namespace

CDiagDialog::CDiagDialog(CWnd* parent, CAdapterSet& adapters)
    : CDialog(IDD_DIAG, parent),
      m_adapters(adapters),
      m_generalPage(adapters),
      m_testPage(adapters),
      m_priorityPage(m_rules),
      m_trayIcon(IDR_TRAY)
{
}

CDiagDialog::~CDiagDialog()
{
    // A diagnostic run and the adapter's own page use a plug-in: they end
    // here, before the owner of the adapters releases them.
    m_testPage.EndRun();
    if (m_nicPage) {
        m_sheet.RemovePage(m_nicPage);
        delete m_nicPage;
        m_nicPage = nullptr;
    }
    delete m_cardList;
    m_cardList = nullptr;
    m_trayIcon.RemoveIcon();   // before the icon it shows goes
    for (HICON icon : { m_linkUpIcon, m_linkDownIcon }) {
        if (icon)
            DestroyIcon(icon);
    }
}

BOOL CDiagDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    AddSystemMenuItems();
    CreateSheet();
    RECT frame = ControlRect(IDC_SHEET_FRAME);
    const int margin = ScaleToScreen(SHEET_MARGIN);
    m_sheet.SetWindowPos(nullptr, frame.left - margin, frame.top - margin, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    FitSheetToPages(m_sheet, *this);
    m_sheet.ShowWindow(SW_SHOWNA);

    SetWindowText(BrandingText("Title"));
    CreateCardList();
    PutListAndSheetFirst();

    if (EnumerateAdapters() == 0) {
        GetDlgItem(IDC_TRAY_CHECK).EnableWindow(FALSE);
        GetDlgItem(IDC_TRAY_LABEL).EnableWindow(FALSE);
    } else {
        SelectAdapter(0);
        GetDlgItem(IDC_TRAY_CHECK).EnableWindow(TRUE);
        GetDlgItem(IDC_TRAY_LABEL).EnableWindow(TRUE);
    }

    SetTitleFont("Arial", ScaleToScreen(TITLE_HEIGHT), FW_BOLD, FALSE);
    SetTitleText(BrandingText("Logo Text"));
    return TRUE;
}

BOOL CDiagDialog::PreTranslateMessage(MSG* msg)
{
    return m_sheet.TranslatePageKey(msg) || CDialog::PreTranslateMessage(msg);
}

void CDiagDialog::AddSystemMenuItems()
{
    HMENU menu = GetSystemMenu(FALSE);
    if (!menu)
        return;
    CString about = AfxLoadString(IDS_ABOUTBOX);
    if (about.IsEmpty())
        return;
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX, about);
}

void CDiagDialog::CreateSheet()
{
    m_sheet.Construct("", this, 0);
    m_sheet.AddPage(&m_generalPage);
    m_sheet.AddPage(&m_testPage);
    AddPrioritiesPage();
    // Made hidden and shown once it has lost its buttons and taken its size:
    // changing windows that are not visible costs the system less.
    m_sheet.Create(this, WS_CHILD, 0);
    m_sheet.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    m_sheet.ModifyStyle(0, WS_TABSTOP);
}

void CDiagDialog::AddPrioritiesPage()
{
    // Decided afresh for every run, so an earlier run of the applet never
    // makes OK rewrite the stored rules of a run without the page.
    m_rules.SetPageShown(false);
    // Read access is enough: a user who may not change the rules still sees them.
    CRegistryKey cos;
    if (cos.OpenToRead(HKEY_LOCAL_MACHINE, COS_KEY_PATH) != ERROR_SUCCESS)
        return;
    DWORD show = 0;
    bool read = cos.ReadDword("ShowPriority", &show);
    cos.Close();
    if (!read || show == 0)
        return;
    m_rules.SetPageShown(true);
    m_sheet.AddPage(&m_priorityPage);
    m_rules.LoadPriorities();
}

void CDiagDialog::ReloadPriorities()
{
    if (!m_rules.PageShown())
        return;
    m_rules.FreePriorities();
    m_rules.SetEnabled(1);
    m_rules.LoadPriorities();
    if (m_priorityPage.m_hWnd)
        m_priorityPage.ShowRules();
}

void CDiagDialog::CreateCardList()
{
    RECT place = ControlRect(IDC_CARD_LIST);
    m_cardList = new CCardListBox;
    m_cardList->Create(CARD_LIST_STYLE, place, this, IDC_CARD_LIST);
}

void CDiagDialog::PutListAndSheetFirst()
{
    // Tab then goes from top to bottom: the adapter list, the sheet with the
    // page on top, the template's buttons and box. The list, as the first
    // control, also gets the focus when the dialog opens.
    const UINT onlyOrder = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    m_cardList->SetWindowPos(HWND_TOP, 0, 0, 0, 0, onlyOrder);
    m_sheet.SetWindowPos(m_cardList->m_hWnd, 0, 0, 0, 0, onlyOrder);
}

RECT CDiagDialog::ControlRect(int id) const
{
    RECT rect = {};
    GetDlgItem(id).GetWindowRect(&rect);
    ScreenToClient(&rect);
    return rect;
}

int CDiagDialog::EnumerateAdapters()
{
    m_cardList->ResetContent();
    return m_adapters.Enumerate(GetNicDllList(), [this](CNicCard& card, const char* name) {
        m_cardList->AddCard(name, card.m_dll->GetPicture());
    });
}

void CDiagDialog::SelectAdapter(int index)
{
    m_adapters.SetCurrent(index);
    m_cardList->SetCurSel(index);
    if (m_nicPage) {
        m_sheet.RemovePage(m_nicPage);
        m_nicPage = nullptr;
    }
    CNicCard* card = m_adapters.GetCurrentCard();
    if (!card)
        return;
    card->Select();
    m_nicPage = card->GetNicTab();
    if (m_nicPage)
        m_sheet.AddPage(m_nicPage);
    m_generalPage.UpdateCardSummary();
    m_testPage.ResetForCard();
}

void CDiagDialog::OnAdapterSelChange()
{
    int selection = m_cardList->GetCurSel();
    if (selection != m_adapters.CurrentIndex())
        SelectAdapter(selection);
}

void CDiagDialog::SetTitleFont(const CString& face, int height, int weight, BOOL underline)
{
    // A font made by an earlier call is released, not just let go.
    m_titleFont.DeleteObject();
    m_titleFont.Attach(CreateFontA(height, 0, 0, 0, weight, FALSE, underline, FALSE, ANSI_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, face));
}

void CDiagDialog::OnPaint()
{
    CPaintDC dc(m_hWnd);
    if (m_titleText.IsEmpty())
        return;

    RECT frame = ControlRect(IDC_SHEET_FRAME);
    RECT ok = ControlRect(IDOK);
    RECT title = { frame.left, ok.top, ok.left, ok.bottom };
    OffsetRect(&title, 0, -ScaleToScreen(TITLE_RAISE));

    dc.SetBkMode(TRANSPARENT);
    HGDIOBJ oldFont = dc.SelectObject(m_titleFont);
    COLORREF oldColour = dc.SetTextColor(TITLE_COLOUR);
    dc.DrawText(m_titleText, &title, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
    dc.DrawText(m_titleText, &title, DT_SINGLELINE | DT_VCENTER);

    // Scaled and rounded, the lines keep a gap between them at every DPI.
    const int width = ScaleToScreen(TITLE_LINE_WIDTH);
    CPen pen(PS_SOLID, width, TITLE_LINE_COLOUR);
    HGDIOBJ oldPen = dc.SelectObject(pen);
    const int first = title.bottom + ScaleToScreen(TITLE_FIRST_LINE_BELOW);
    const int spacing = ScaleToScreen(TITLE_LINE_SPACING);
    for (int y : { first, first + (spacing > width ? spacing : width + 1) }) {
        dc.BeginPath();
        dc.MoveTo(title.left, y);
        dc.LineTo(title.right, y);
        dc.EndPath();
        dc.StrokePath();
    }
    dc.SelectObject(oldPen);
    dc.SetTextColor(oldColour);
    dc.SelectObject(oldFont);
}

void CDiagDialog::OnSysCommand(UINT id, LPARAM)
{
    if ((id & 0xFFFF) == IDM_ABOUTBOX) {
        CAboutBox about(nullptr);
        about.DoModal();
        return;
    }
    Default();
}

bool CDiagDialog::TrayBoxChecked() const
{
    return GetDlgItem(IDC_TRAY_CHECK).SendMessage(BM_GETCHECK) == BST_CHECKED;
}

bool CDiagDialog::HideInsteadOfEnding()
{
    if (TrayBoxChecked()) {
        HideToTray();
        return true;
    }
    m_trayIcon.RemoveIcon();
    return false;
}

void CDiagDialog::OnOK()
{
    CosFailures failures = ApplyPriorities(m_rules);
    if (!failures.Empty()) {
        // The dialog stays as the user left it, for another OK or a Cancel.
        ReportApplyFailures(failures);
        return;
    }
    // Everything was done that could be: the user learns what the driver's
    // table could not hold, and the dialog closes.
    if (failures.EntriesCut())
        MessageBoxA(m_hWnd, DescribeCutEntries(failures).c_str(), AfxGetAppName(), MB_ICONWARNING | MB_OK);
    if (HideInsteadOfEnding())
        ReloadPriorities();
    else
        CDialog::OnOK();
}

void CDiagDialog::ReportApplyFailures(const CosFailures& failures)
{
    MessageBoxA(m_hWnd, DescribeCosFailures(failures).c_str(), AfxGetAppName(), MB_ICONERROR | MB_OK);
}

void CDiagDialog::OnCancel()
{
    bool hidden = HideInsteadOfEnding();
    if (!hidden)
        CDialog::OnCancel();
    if (m_rules.PageShown()) {
        m_rules.FreePriorities();
        if (hidden)
            ReloadPriorities();
    }
}

void CDiagDialog::RefreshTrayIcon()
{
    CNicCard* card = m_adapters.GetCurrentCard();
    if (!card)
        return;
    CardStatus status = ReadCardStatus(*card);
    m_trayIcon.SetIconAndTip(LinkStateIcon(status.link), FrameCountsText(status));
}

HICON CDiagDialog::LinkStateIcon(bool linkUp)
{
    // Loaded when the tray first shows them, not while the dialog opens.
    HICON& icon = linkUp ? m_linkUpIcon : m_linkDownIcon;
    if (!icon)
        icon = LoadTrayIcon(linkUp ? IDI_LINK_UP : IDI_LINK_DOWN);
    return icon;
}

void CDiagDialog::StartTrayTimer()
{
    if (m_trayTimer == 0)
        m_trayTimer = SetTimer(m_hWnd, TRAY_TIMER_ID, TRAY_TIMER_MS, &TrayTimerProc);
}

void CALLBACK CDiagDialog::TrayTimerProc(HWND window, UINT, UINT_PTR, DWORD)
{
    auto* dialog = dynamic_cast<CDiagDialog*>(CWnd::FromHandlePermanent(window));
    if (dialog)
        AfxRunGuarded(AfxUnexpected::Terminate, [&] { dialog->OnTrayTimer(); });
}

void CDiagDialog::OnTrayTimer()
{
    RefreshTrayIcon();
    // Re-armed on every tick; a failed re-arm ends the monitoring.
    if (m_trayTimer != 0)
        m_trayTimer = SetTimer(m_hWnd, TRAY_TIMER_ID, TRAY_TIMER_MS, &TrayTimerProc);
}

void CDiagDialog::OnTrayCheck()
{
    if (TrayBoxChecked()) {
        if (!m_adapters.GetCurrentCard())
            return;
        m_trayIcon.SetCallbackWindow(this, WM_TRAY_CALLBACK);
        RefreshTrayIcon();
        StartTrayTimer();
        return;
    }
    if (m_trayTimer != 0) {
        UINT_PTR timer = m_trayTimer;
        m_trayTimer = 0;
        KillTimer(m_hWnd, timer);
    }
    m_trayIcon.RemoveIcon();
}

LRESULT CDiagDialog::OnTrayCallback(WPARAM id, LPARAM mouseMessage)
{
    // The tip is brought up to date while the pointer rests on the icon.
    if (mouseMessage == WM_MOUSEMOVE)
        RefreshTrayIcon();
    return m_trayIcon.HandleTrayEvent(id, mouseMessage);
}

LRESULT CDiagDialog::OnTaskbarCreated(WPARAM, LPARAM)
{
    // While the dialog is hidden the icon is the only way back to it: it
    // returns as soon as the shell has started again, not with the
    // monitor's next tick; so does one lost before, while the monitor runs.
    m_trayIcon.AddAgain();
    if (!m_trayIcon.IsShown() && m_trayTimer != 0)
        RefreshTrayIcon();
    return 0;
}

void CDiagDialog::HideToTray()
{
    m_trayIcon.SetCallbackWindow(this, WM_TRAY_CALLBACK);
    RefreshTrayIcon();
    ShowWindow(SW_HIDE);
    StartTrayTimer();
}

void CDiagDialog::OnTrayOpen()
{
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
}

std::string CDiagDialog::SupportReportText()
{
    char programName[51];
    if (ModuleBaseName(programName, 50) == 0)
        lstrcpynA(programName, "kr220dia", sizeof programName);
    CSupportReport report(programName, m_adapters, CSupportReport::Form::Text);
    // A run's plug-in keeps its adapter selected until the run has ended.
    CNicCard* running = m_testPage.RunningCard();
    for (int index = 0; index < m_adapters.CardCount(); ++index) {
        CNicCard* card = m_adapters.Card(index);
        CSupportReport::AdapterExtras extras;
        if (running && card->m_dll == running->m_dll)
            extras.factsNotRead = "a diagnostic run of this plug-in is in progress";
        report.AddAdapter(*card, index, extras);
    }
    CNicCard* current = m_adapters.GetCurrentCard();
    if (current && !(running && current->m_dll == running->m_dll)) {
        try {
            current->Select();
        } catch (CDiagErr* e) {
            // The pages tell of an adapter that cannot be selected when used.
            e->Delete();
        }
    }
    return report.Text();
}

LRESULT CDiagDialog::OnSupportReport(WPARAM capacity, LPARAM buffer)
{
    std::string text;
    if (buffer && !m_askedReport.empty() && capacity > m_askedReport.size())
        text.swap(m_askedReport);
    else
        text = SupportReportText();
    size_t needed = text.size() + 1;
    if (buffer && capacity >= needed) {
        memcpy(reinterpret_cast<char*>(buffer), text.c_str(), needed);
        m_askedReport.clear();
    } else {
        m_askedReport = text;
    }
    return static_cast<LRESULT>(needed);
}
