// A fixture for tests of the Diagnostics page inside the real main dialog:
// opening the page, pressing its buttons, reading what it shows and waiting
// for a run, with or without handling messages meanwhile.
#pragma once
#include "DialogFixture.h"
#include "DialogProbe.h"
#include "TestPage.h"
#include "resource.h"

class DiagnosticsFixture : public DialogFixture {
protected:
    // Shows the Diagnostics tab, which makes the page's window.
    static HWND OpenDiagnostics(CDiagDialog& dialog)
    {
        Probe(dialog).Sheet().SetActivePage(1);
        PumpMessages(50);
        return Probe(dialog).TestPage().m_hWnd;
    }
    static void Click(HWND page, int id) { SendMessageA(GetDlgItem(page, id), BM_CLICK, 0, 0); }
    static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
    static std::string Log(HWND page) { return WindowText(GetDlgItem(page, IDC_TEST_LOG)); }
    static std::string BarText(CDiagDialog& dialog) { return WindowText(Probe(dialog).TestPage().m_bar.m_hWnd); }

    // Pumps messages until the run has ended ("Test Chip" usable again and a
    // result shown) or the time is up.
    static bool WaitForIdle(HWND page, DWORD milliseconds = 10000)
    {
        DWORD end = GetTickCount() + milliseconds;
        while (static_cast<LONG>(end - GetTickCount()) > 0) {
            PumpMessages(20);
            if (Enabled(page, IDC_TEST_CHIP) && !Log(page).empty())
                return true;
        }
        return false;
    }

    // Waits, without handling any message, until the run's worker has ended.
    static void WaitForWorkerWithoutPumping(CDiagDialog& dialog)
    {
        ASSERT_TRUE(Probe(dialog).TestPage().m_worker.HasRun());
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(Probe(dialog).TestPage().m_worker.ThreadHandle(), 30000));
    }

    // Takes every queued message of the given number off the queue; returns how many there were.
    static int RemoveQueued(UINT message)
    {
        int count = 0;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, message, message, PM_REMOVE))
            ++count;
        return count;
    }

    // A string of the loaded simulated plug-in SIMA.DLL.
    static std::string SimText(UINT id)
    {
        char text[256] = "";
        LoadStringA(GetModuleHandleA("SIMA.DLL"), id, text, sizeof text);
        return text;
    }
};
