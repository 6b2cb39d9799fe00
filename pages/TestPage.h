// CTestPage: the Diagnostics page. It runs the current adapter's tests on a
// worker thread, shows the test in progress in a percent bar and the outcome
// as one line in a read-only log view.
#pragma once
#include "Controls.h"
#include "Messages.h"
#include "PercentProgressCtrl.h"
#include "PropertySheet.h"
#include "TestWorker.h"

class CAdapterSet;

constexpr COLORREF TEST_OK_COLOUR = RGB(0, 255, 70);
constexpr COLORREF TEST_FAIL_COLOUR = RGB(255, 40, 60);

class CTestPage : public CPropertyPage {
    DECLARE_MESSAGE_MAP()
public:
    explicit CTestPage(CAdapterSet& adapters);
    ~CTestPage() override;

    BOOL OnInitDialog() override;

    // Stops a run and shows the page as new; called after every change of adapter.
    void ResetForCard();
    // Stops a run and forgets it: nothing of it is shown any more. Called
    // before the adapters and plug-ins go.
    void EndRun();

    // The adapter a run is going on, or whose end is still to be shown; null
    // when there is none. Its plug-in must not be made to select another.
    CNicCard* RunningCard() const { return m_worker.Waiting() ? m_worker.RunCard() : nullptr; }

    // "Test Chip": starts a run on the current adapter.
    void OnTestChip();
    // "Stop Testing", and the clean-up of every run: stops the worker (waiting
    // at most ten seconds) and releases it.
    void OnStopTesting();
    LRESULT OnTestProgress(WPARAM test, LPARAM nameId);
    LRESULT OnTestDone(WPARAM test, LPARAM result);
    LRESULT OnLogText(WPARAM, LPARAM text);
    LRESULT OnDestroy(WPARAM, LPARAM);
    void OnTimer(UINT_PTR id);

    CPercentProgressCtrl m_bar;
    CRichEditCtrl m_log;
    CTestWorker m_worker;

private:
    // The page's dialog procedure: loads the rich edit library just before
    // the page's window gets its controls.
    static INT_PTR CALLBACK TestPageDialogProc(HWND window, UINT message, WPARAM w, LPARAM l);
    void SetButtons(bool running);
    // Shows the current run's end once the worker has reported it.
    void ShowRunEnd();
    void ShowResult(int test, UINT result);
    // A test's name from the run's adapter; empty when the plug-in has no such string.
    CString TestNameText(UINT nameId);

    CAdapterSet& m_adapters;
};
