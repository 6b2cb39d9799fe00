#include "TestPage.h"
#include "DiagErr.h"
#include "DiagApplet.h"
#include "ModuleState.h"
#include "NicCard.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CTestPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CTestPage, CPropertyPage)
    ON_BN_CLICKED(IDC_TEST_CHIP, &CTestPage::OnTestChip)
    ON_BN_CLICKED(IDC_STOP_TESTING, &CTestPage::OnStopTesting)
    ON_MESSAGE(WM_TEST_PROGRESS, &CTestPage::OnTestProgress)
    ON_MESSAGE(WM_TEST_DONE, &CTestPage::OnTestDone)
    ON_MESSAGE(WM_LOG_TEXT, &CTestPage::OnLogText)
    ON_MESSAGE(WM_DESTROY, &CTestPage::OnDestroy)
END_MESSAGE_MAP()

namespace {

const DWORD STOP_WAIT_MS = 10000;
const UINT HIGH_BIT = 0x80000000u;

int CountTests(CNicCard* card)
{
    int count = 0;
    while (card->GetTestName(count) != 0)
        ++count;
    return count;
}

} // namespace

CTestPage::CTestPage() : CPropertyPage(IDD_TESTS)
{
    // The log view's window class must exist before the page's window is made.
    AfxInitRichEdit();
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
    m_run.thread = AfxBeginThread(&TestThreadProc, &m_run, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_run.thread) {
        // No worker: nothing runs, and the page is ready for another try.
        delete m_run.stopEvent;
        m_run = {};
        SetButtons(false);
        return;
    }
    m_run.thread->m_bAutoDelete = FALSE;
    m_run.thread->ResumeThread();
}

UINT TestThreadProc(LPVOID parameter)
{
    auto* run = static_cast<TestThreadParams*>(parameter);
    CNicCard* card = run->card;
    UINT result = 0;
    int test = 0;
    try {
        int count = CountTests(card);
        for (test = 0; test < count; ++test) {
            if (WaitForSingleObject(run->stopEvent->m_hObject, 0) == WAIT_OBJECT_0) {
                result = TEST_ABORTED;
                break;
            }
            PostMessageA(run->page->m_hWnd, WM_TEST_PROGRESS, static_cast<WPARAM>(test),
                         static_cast<LPARAM>(card->GetTestName(test)));
            result = static_cast<UINT>(card->RunTest(test));
            if (result != 0)
                break;
        }
    } catch (CDiagErr* e) {
        // The plug-in failed to name a test it had named before: end the run.
        e->Delete();
        result = TEST_ABORTED;
    }
    PostMessageA(run->page->m_hWnd, WM_TEST_DONE, static_cast<WPARAM>(test), static_cast<LPARAM>(result));
    card->RestartNic();
    return result;
}

LRESULT CTestPage::OnTestProgress(WPARAM test, LPARAM nameId)
{
    m_bar.SetPos(static_cast<int>(test));
    CNicCard* card = GetCurrentCard();
    if (nameId != 0 && card) {
        CString name;
        card->LoadDllString(name, static_cast<UINT>(nameId));
        m_bar.SetWindowText(name);
    }
    return 1;
}

CString CTestPage::FailureText(UINT result)
{
    if (result & HIGH_BIT) {
        CString own = AfxLoadString(result & ~HIGH_BIT);
        return own.IsEmpty() ? CString("Cannot load erro string") : own;
    }
    CNicCard* card = GetCurrentCard();
    if (!card)
        return "Cannot find nic.";
    CString text;
    card->LoadDllString(text, result);
    return text;
}

LRESULT CTestPage::OnTestDone(WPARAM test, LPARAM resultValue)
{
    const auto result = static_cast<UINT>(resultValue);
    m_bar.SetPos(static_cast<int>(test));
    CString text;
    if (result == 0) {
        m_bar.SetWindowText("");
        m_bar.SetBarColour(TEST_OK_COLOUR);
        text = "Diagnostic test passed.";
    } else {
        m_bar.SetBarColour(TEST_FAIL_COLOUR);
        text = FailureText(result);
    }
    m_log.SetWindowText(text);
    m_bar.Invalidate(TRUE);
    SetButtons(false);
    return 1;
}

void CTestPage::OnStopTesting()
{
    if (m_run.thread) {
        m_run.stopEvent->SetEvent();
        m_run.thread->ResumeThread();
        m_run.thread->SetThreadPriority(THREAD_PRIORITY_HIGHEST);
        if (WaitForSingleObject(m_run.thread->m_hThread, STOP_WAIT_MS) == WAIT_TIMEOUT)
            TerminateThread(m_run.thread->m_hThread, 0xFFFFFFFF);
        delete m_run.thread;
        delete m_run.stopEvent;
        m_run = {};
    }
    if (m_hWnd)
        SetButtons(false);
}

void CTestPage::ResetForCard()
{
    if (!m_hWnd)
        return;
    OnStopTesting();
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
    auto* text = reinterpret_cast<CString*>(textPointer);
    if (CNicCard* card = GetCurrentCard())
        card->AddLogText(text);
    delete text;
    return 1;
}

LRESULT CTestPage::OnDestroy(WPARAM, LPARAM)
{
    // The adapters go away with the dialog; the worker must be gone first.
    if (m_run.thread)
        OnStopTesting();
    return Default();
}
