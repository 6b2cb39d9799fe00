// The soak: drives the real dialog through the cycles of a long session and
// prints, for each phase, the process's open handles, GDI and USER objects and
// private bytes at its start and its end, and the growth per cycle. Flat
// counts mean nothing leaks. Phases:
//   tray ticks   the link monitor's tick, its 2 s timer shortened to 1 ms
//   test runs    diagnostic runs on the Diagnostics page
//   switches     adapter switches, each replacing the plug-in's page
//   applet       opening and closing the applet in one host process, once
//                with the simulated plug-in and once with the shipped one
//                (each opening loads and unloads the plug-in)
// Each phase runs a few warm-up cycles first, so that what is made once (a
// page's window, a cache of the system's) is not counted as growth. Handles
// that a phase left open are listed by their objects' type and name.
#include "ProcessCounts.h"
#include "DialogProbe.h"
#include "AdapterSet.h"
#include "DiagDialog.h"
#include "resource.h"
#include "NicCard.h"
#include "TestSupport.h"
#include <cpl.h>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

const int TRAY_TICKS = 300;
const int TEST_RUNS = 100;
const int ADAPTER_SWITCHES = 50;
const int APPLET_OPENINGS = 20;
const int WARM_UP_CYCLES = 3;

const char SCENARIO[] =
    "adapter=Soak adapter 0\nsummary=A|B|C|D\ntest=7:0\ntest=8:0\ntest=7:0\npage=1\n"
    "adapter=Soak adapter 1\nsummary=E|F\ntest=7:0\npage=1\n";

void PrintFigure(const char* phase, int cycles, const char* figure, long long start, long long end, const char* unit)
{
    printf("soak: %-12s x%-3d %-12s %10lld -> %10lld %-5s (%+.2f per cycle)\n", phase, cycles, figure, start, end,
           unit, static_cast<double>(end - start) / cycles);
    fflush(stdout);
}

// Prints the objects behind the handles that are open at the end of a phase
// and were not at its start, each kind once with how many there are.
void PrintGrownHandles(const char* phase, const std::map<HANDLE, std::string>& start,
                       const std::map<HANDLE, std::string>& end)
{
    std::map<std::string, int> grown;
    for (const auto& [handle, text] : end) {
        auto before = start.find(handle);
        if (before == start.end() || before->second != text)
            ++grown[text];
    }
    for (const auto& [text, count] : grown)
        printf("soak: %-12s new handle   x%-4d %s\n", phase, count, text.c_str());
    fflush(stdout);
}

// Runs cycle a few times unmeasured, then `cycles` times between two measurements.
void RunPhase(const char* phase, int cycles, const std::function<void()>& cycle)
{
    for (int i = 0; i < WARM_UP_CYCLES; ++i)
        cycle();
    PumpMessages(200);
    ProcessCounts start = MeasureProcess();
    std::map<HANDLE, std::string> startHandles = DescribeHandles();
    for (int i = 0; i < cycles; ++i)
        cycle();
    PumpMessages(200);
    ProcessCounts end = MeasureProcess();
    PrintGrownHandles(phase, startHandles, DescribeHandles());
    PrintFigure(phase, cycles, "handles", start.handles, end.handles, "");
    PrintFigure(phase, cycles, "GDI objects", start.gdiObjects, end.gdiObjects, "");
    PrintFigure(phase, cycles, "USER objects", start.userObjects, end.userObjects, "");
    PrintFigure(phase, cycles, "private", start.privateBytes / 1024, end.privateBytes / 1024, "KiB");
}

// Pumps messages until done() holds; false after ten seconds.
bool PumpUntil(const std::function<bool()>& done)
{
    DWORD end = GetTickCount() + 10000;
    while (!done()) {
        if (static_cast<LONG>(end - GetTickCount()) <= 0)
            return false;
        PumpMessages(1);
    }
    return true;
}

void TrayTick(CDiagDialog& dialog)
{
    SimClearLogOf("SIMA.DLL");
    SetTimer(dialog.m_hWnd, TRAY_TIMER_ID, 1, &CDiagDialog::TrayTimerProc);
    PumpUntil([] { return SimCallLogOf("SIMA.DLL").find("LinkState();") != std::string::npos; });
}

void TestRun(HWND page)
{
    SimClearLogOf("SIMA.DLL");   // the simulated plug-in's record of calls is no part of the program
    SendMessageA(GetDlgItem(page, IDC_TEST_CHIP), BM_CLICK, 0, 0);
    PumpUntil([page] { return IsWindowEnabled(GetDlgItem(page, IDC_TEST_CHIP)) && !WindowText(GetDlgItem(page, IDC_TEST_LOG)).empty(); });
}

void SwitchAdapter(CDiagDialog& dialog)
{
    SimClearLogOf("SIMA.DLL");
    HWND list = Probe(dialog).CardList()->m_hWnd;
    int next = Probe(dialog).Adapters().CurrentIndex() == 0 ? 1 : 0;
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(next), 0);
    SendMessageA(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CARD_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    PumpMessages(5);
}

void RunDialogPhases()
{
    CAdapterSet adapters;
    auto* dialog = new CDiagDialog(nullptr, adapters);
    RunDialogWith(*dialog, [&] {
        SendMessageA(GetDlgItem(dialog->m_hWnd, IDC_TRAY_CHECK), BM_CLICK, 0, 0);   // the link monitor runs
        RunPhase("tray ticks", TRAY_TICKS, [&] { TrayTick(*dialog); });

        Probe(*dialog).Sheet().SetActivePage(1);
        PumpMessages(50);
        HWND page = Probe(*dialog).TestPage().m_hWnd;
        RunPhase("test runs", TEST_RUNS, [&] { TestRun(page); });

        RunPhase("switches", ADAPTER_SWITCHES, [&] { SwitchAdapter(*dialog); });
        SendMessageA(GetDlgItem(dialog->m_hWnd, IDC_TRAY_CHECK), BM_CLICK, 0, 0);
    });
    delete dialog;
}

using CplAppletFn = LONG (APIENTRY*)(HWND, UINT, LPARAM, LPARAM);

// Closes the applet's dialog once it is up, from inside its modal loop.
void CALLBACK CloseAppletDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = FindWindowA("#32770", "Tavrolin Information and Diagnostics");
    if (!dialog || !IsWindowVisible(dialog))
        return;
    KillTimer(nullptr, timer);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

void RunAppletPhase(const char* phase, const char* plugin)
{
    ScratchRegistryKey appletKey("SOFTWARE\\kr220dia");
    appletKey.SetString("nicdlls", plugin);
    HMODULE applet = LoadLibraryA((DistFolder() + "kr220dia.cpl").c_str());
    auto entry = applet ? ProcAddress<CplAppletFn>(applet, "CPlApplet") : nullptr;
    if (!entry) {
        printf("soak: cannot load %skr220dia.cpl\n", DistFolder().c_str());
        return;
    }
    entry(nullptr, CPL_INIT, 0, 0);
    RunPhase(phase, APPLET_OPENINGS, [&] {
        SetTimer(nullptr, 0, 20, &CloseAppletDialog);
        entry(nullptr, CPL_DBLCLK, 0, 0);
    });
    entry(nullptr, CPL_EXIT, 0, 0);
    FreeLibrary(applet);
}

} // namespace

int main()
{
    ScratchRegistryKey ownKey("SOFTWARE\\" + ProgramBaseName());
    ownKey.SetString("nicdlls", "SIMA.DLL");
    SimScenarioFile ownScenario("SIMA", SCENARIO);
    RunDialogPhases();

    SimScenarioFile appletScenario("SIMNIC", SCENARIO);
    RunAppletPhase("applet sim", "SIMNIC.DLL");
    RunAppletPhase("applet nic", "KR220NIC.DLL");
    return 0;
}
