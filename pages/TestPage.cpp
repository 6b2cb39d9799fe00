#include "TestPage.h"
#include "DiagErr.h"
#include "DiagApplet.h"
#include "ModuleState.h"
#include "NicCard.h"
#include "PostedString.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CTestPage, CPropertyPage)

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

// The worker's reports go into the page's run report.
class CPageReporter : public CTestRunListener {
public:
    explicit CPageReporter(CTestPage& page) : m_page(page) {}
    void TestStarting(int test, int nameId) override { m_page.ReportProgress(test, nameId); }
    void RunEnded(int test, UINT result) override { m_page.ReportDone(test, result); }

private:
    CTestPage& m_page;
};

} // namespace

CTestPage::CTestPage() : CPropertyPage(IDD_TESTS)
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

CTestPage::~CTestPage()
{
    // A worker must never outlive the page and the adapter it uses.
    if (m_run.thread)
        OnStopTesting();
}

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
    GetDlgItem(IDC_TEST_CHIP).EnableWindow(!running);
    GetDlgItem(IDC_STOP_TESTING).EnableWindow(running);
}

void CTestPage::OnTestChip()
{
    CNicCard* card = GetCurrentCard();
    if (!card)
        return;
    if (m_run.thread)
        OnStopTesting();   // release the earlier run first
    m_report.Abandon();    // an end of it not shown yet is not shown now
    m_log.SetWindowText("");

    int count = CountTests(card);
    m_bar.SetRange(0, count);
    m_bar.EnableWindow(TRUE);
    m_bar.SetPos(0);
    m_bar.SetWindowText("");
    m_bar.SetBarColour(TEST_OK_COLOUR);
    m_bar.Invalidate(TRUE);
    SetButtons(true);

    m_run.page = this;
    m_run.stopEvent = new CEvent(FALSE, FALSE);
    m_run.card = card;
    m_report.Start(card);
    m_run.thread = AfxBeginThread(&TestThreadProc, &m_run, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_run.thread) {
        // No worker: nothing runs, and the page is ready for another try.
        delete m_run.stopEvent;
        m_run = {};
        m_report.Abandon();
        SetButtons(false);
        return;
    }
    SetTimer(m_hWnd, RUN_WATCH_TIMER, RUN_WATCH_MS, nullptr);
    m_run.thread->m_bAutoDelete = FALSE;
    m_run.thread->ResumeThread();
}

UINT TestThreadProc(LPVOID parameter)
{
    auto* run = static_cast<TestThreadParams*>(parameter);
    CPageReporter reporter(*run->page);
    return RunDiagnostics(run->card, run->stopEvent->m_hObject, reporter);
}

void CTestPage::ReportProgress(int test, int nameId)
{
    // One progress message in the queue at most: the page reads the latest
    // progress from the report when it handles it.
    if (m_report.SetProgress(test, nameId))
        ::PostMessageA(m_hWnd, WM_TEST_PROGRESS, static_cast<WPARAM>(test), static_cast<LPARAM>(nameId));
}

void CTestPage::ReportDone(int test, UINT result)
{
    m_report.SetDone(test, result);
    // Should the system drop this message, the page's watch timer finds the end.
    ::PostMessageA(m_hWnd, WM_TEST_DONE, static_cast<WPARAM>(test), static_cast<LPARAM>(result));
}

LRESULT CTestPage::OnTestProgress(WPARAM, LPARAM)
{
    // The values come from the report: a message of no current run shows nothing.
    int test = 0;
    int nameId = 0;
    if (!m_report.TakeProgress(test, nameId))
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
        m_report.Card()->LoadDllString(name, nameId);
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
    if (!m_report.Waiting())
        KillTimer(m_hWnd, RUN_WATCH_TIMER);
}

void CTestPage::ShowRunEnd()
{
    int test = 0;
    UINT result = 0;
    if (!m_report.TakeDone(test, result))
        return;
    KillTimer(m_hWnd, RUN_WATCH_TIMER);
    // The end may come before the last progress message: the bar names the
    // test last started all the same.
    int started = 0;
    int nameId = 0;
    m_report.LatestProgress(started, nameId);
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
    m_log.SetWindowText(TestResultText(result, m_report.Card()));
    m_bar.Invalidate(TRUE);
    SetButtons(false);
}

void CTestPage::OnStopTesting()
{
    if (m_run.thread) {
        if (!StopTestWorker(*m_run.thread, *m_run.stopEvent))
            m_report.AbandonUnfinished();   // a terminated worker reports nothing
        delete m_run.thread;
        delete m_run.stopEvent;
        m_run = {};
    }
    if (m_hWnd)
        SetButtons(false);
}

void CTestPage::EndRun()
{
    OnStopTesting();
    m_report.Abandon();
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
    if (CNicCard* card = GetCurrentCard())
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
