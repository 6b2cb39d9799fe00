#include "TestPage.h"
#include "AdapterSet.h"
#include "ControlFocus.h"
#include "DiagErr.h"
#include "ModuleState.h"
#include "NicCard.h"
#include "PostedString.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CTestPage, CPropertyPage)
    ON_BN_CLICKED(IDC_TEST_CHIP, &CTestPage::OnTestChip)
    ON_BN_CLICKED(IDC_STOP_TESTING, &CTestPage::OnStopTesting)
    ON_MESSAGE(WM_TEST_PROGRESS, &CTestPage::OnTestProgress)
    ON_MESSAGE(WM_TEST_DONE, &CTestPage::OnTestDone)
    ON_MESSAGE(WM_LOG_TEXT, &CTestPage::OnLogText)
    ON_MESSAGE(WM_DESTROY, &CTestPage::OnDestroy)
    ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

// While a run's end is awaited the page also looks for it in the report, in
// case the system dropped the worker's message.
const UINT_PTR RUN_WATCH_TIMER = 1;
const UINT RUN_WATCH_MS = 250;

} // namespace

CTestPage::CTestPage(CAdapterSet& adapters) : CPropertyPage(IDD_TESTS), m_adapters(adapters)
{
    m_psp.pfnDlgProc = &TestPageDialogProc;
}

INT_PTR CALLBACK CTestPage::TestPageDialogProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    // The log view's window class must exist before the template's controls
    // are made, and a dialog gets WM_SETFONT just before that. Loaded here,
    // the library costs nothing until the user first opens the page.
    if (message == WM_SETFONT)
        AfxInitRichEdit();
    return PageDialogProc(window, message, w, l);
}

// The worker, a member, stops and waits for its thread when the page goes.
CTestPage::~CTestPage() = default;

BOOL CTestPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    SetButtons(false);

    CWnd placeholder = GetDlgItem(IDC_TEST_BAR);
    RECT place;
    placeholder.GetWindowRect(&place);
    ScreenToClient(&place);
    m_bar.Create(placeholder.GetStyle() | PBS_SMOOTH, place, this, IDC_TEST_BAR);
    m_bar.EnableWindow(FALSE);
    m_bar.SetRange(0, 1);
    m_bar.SetPos(0);

    // 14 points: readable in the log view (a 1.4-point font would not be).
    CFont font;
    font.CreatePointFont(140, "MS Sans Serif");
    GetDlgItem(IDC_TEST_LOG).SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject), TRUE);
    m_log.SubclassDlgItem(IDC_TEST_LOG, this);
    m_log.WrapAtWindowWidth();
    return TRUE;
}

void CTestPage::SetButtons(bool running)
{
    // The button the run's start or end makes usable takes the focus from
    // the one it disables, so the keyboard keeps working.
    HWND start = GetDlgItem(IDC_TEST_CHIP);
    HWND stop = GetDlgItem(IDC_STOP_TESTING);
    HWND usable = running ? stop : start;
    ::EnableWindow(usable, TRUE);
    AfxDisableControl(running ? start : stop, usable);
}

void CTestPage::OnTestChip()
{
    CNicCard* card = m_adapters.GetCurrentCard();
    if (!card)
        return;
    if (m_worker.HasRun())
        OnStopTesting();            // release the earlier run first
    m_worker.Abandon();   // an end of it not shown yet is not shown now
    m_log.SetWindowText("");

    int count = CountTests(card);
    m_bar.SetRange(0, count);
    m_bar.EnableWindow(TRUE);
    m_bar.SetPos(0);
    m_bar.SetWindowText("");
    m_bar.SetBarColour(TEST_OK_COLOUR);
    m_bar.Invalidate(TRUE);
    SetButtons(true);

    if (!m_worker.Start(card, ProgressMode::LatestOnly, m_hWnd)) {
        // No worker: nothing runs, and the page is ready for another try.
        SetButtons(false);
        return;
    }
    SetTimer(m_hWnd, RUN_WATCH_TIMER, RUN_WATCH_MS, nullptr);
}

LRESULT CTestPage::OnTestProgress(WPARAM, LPARAM)
{
    // The values come from the report: a message of no current run shows nothing.
    int test = 0;
    int nameId = 0;
    if (!m_worker.TakeProgress(test, nameId))
        return 1;
    m_bar.SetPos(test);
    if (nameId != 0)
        m_bar.SetWindowText(TestNameText(static_cast<UINT>(nameId)));
    return 1;
}

CString CTestPage::TestNameText(UINT nameId)
{
    // A name the plug-in cannot give is left out; a message box here would
    // come once per test, each inside the one before.
    CString name;
    try {
        m_worker.RunCard()->LoadDllString(name, nameId);
    } catch (CDiagErr* e) {
        e->Delete();
        name.Empty();
    }
    return name;
}

LRESULT CTestPage::OnTestDone(WPARAM, LPARAM)
{
    ShowRunEnd();
    return 1;
}

void CTestPage::OnTimer(UINT_PTR id)
{
    if (id != RUN_WATCH_TIMER)
        return;
    ShowRunEnd();
    if (!m_worker.Waiting())
        KillTimer(m_hWnd, RUN_WATCH_TIMER);
}

void CTestPage::ShowRunEnd()
{
    int test = 0;
    UINT result = 0;
    if (!m_worker.TakeOutcome(test, result))
        return;
    KillTimer(m_hWnd, RUN_WATCH_TIMER);
    // The end may come before the last progress message: the bar names the
    // test last started all the same.
    int started = 0;
    int nameId = 0;
    m_worker.LatestProgress(started, nameId);
    if (nameId != 0)
        m_bar.SetWindowText(TestNameText(static_cast<UINT>(nameId)));
    ShowResult(test, result);
}

void CTestPage::ShowResult(int test, UINT result)
{
    m_bar.SetPos(test);
    if (result == 0) {
        m_bar.SetWindowText("");
        m_bar.SetBarColour(TEST_OK_COLOUR);
    } else {
        m_bar.SetBarColour(TEST_FAIL_COLOUR);
    }
    // The run's texts come from the adapter it ran on, whatever is selected now.
    m_log.SetWindowText(TestResultText(result, m_worker.RunCard()));
    m_bar.Invalidate(TRUE);
    SetButtons(false);
}

void CTestPage::OnStopTesting()
{
    m_worker.Stop();
    if (m_hWnd)
        SetButtons(false);
}

void CTestPage::EndRun()
{
    OnStopTesting();
    m_worker.Abandon();
    if (m_hWnd)
        KillTimer(m_hWnd, RUN_WATCH_TIMER);
}

void CTestPage::ResetForCard()
{
    if (!m_hWnd)
        return;
    EndRun();
    // The previous adapter's results are never shown.
    MSG dropped;
    while (PeekMessageA(&dropped, nullptr, WM_TEST_PROGRESS, WM_TEST_DONE, PM_REMOVE)) {
    }
    m_bar.SetWindowText("");
    m_bar.SetPos(0);
    m_bar.SetBarColour(TEST_OK_COLOUR);
    m_bar.Invalidate(TRUE);
    m_log.SetWindowText("");
}

LRESULT CTestPage::OnLogText(WPARAM, LPARAM textPointer)
{
    // Any program can post this message; only a text of ours is taken.
    CString* text = AfxTakePostedString(textPointer);
    if (!text)
        return 1;
    if (CNicCard* card = m_adapters.GetCurrentCard())
        card->AddLogText(text);
    delete text;
    return 1;
}

LRESULT CTestPage::OnDestroy(WPARAM, LPARAM)
{
    // The adapters go away with the dialog; the worker must be gone first.
    EndRun();
    return Default();
}
