// Peak private memory of the running kr220dia.exe (plug-in KR220NIC.DLL)
// against the bare dialog program, in paired runs: once with the dialog just
// shown, and once in use (every page opened, a diagnostic run, the tray icon
// ticking). The memory is sampled while the program runs; the peak of the
// samples counts. Target: at most 1.2 times the bare program.
#include "BenchSupport.h"
#include "resource.h"
#include <algorithm>
#include <cstdio>

namespace {

const int PAIRS = 5;
const double TARGET_RATIO = 1.2;
const DWORD SAMPLE_MS = 50;
const double SETTLE_MS = 1000;
const double RUN_WAIT_MS = 15000;
const double TRAY_TICKS_MS = 4500;   // two ticks of the link monitor

class CPeakMemory {
public:
    explicit CPeakMemory(HANDLE process) : m_process(process) {}
    // Samples the memory for the given time.
    void Watch(double ms)
    {
        double end = NowMs() + ms;
        do {
            Sample();
            Sleep(SAMPLE_MS);
        } while (NowMs() < end);
    }
    // Samples until done() holds or the time is up.
    template <class Done> void WatchUntil(Done done, double ms)
    {
        double end = NowMs() + ms;
        while (!done() && NowMs() < end) {
            Sample();
            Sleep(SAMPLE_MS);
        }
        Sample();
    }
    void Sample() { m_peak = std::max(m_peak, PrivateBytes(m_process)); }
    double PeakMb() const { return static_cast<double>(m_peak) / (1024.0 * 1024.0); }

private:
    HANDLE m_process;
    SIZE_T m_peak = 0;
};

// Every page shown once, the last one staying in front.
void ShowEveryPage(HWND dialog, CPeakMemory& memory)
{
    HWND sheet = FindSheet(dialog);
    for (int page = 0, count = PageCount(sheet); page < count; ++page) {
        ShowPage(sheet, page);
        memory.Watch(SAMPLE_MS);
    }
}

// The peak after each step of using our dialog, for where the memory goes.
enum Step { SHOWN, PAGES, TRAY_ICON, DIAGNOSTIC_RUN, STEPS };
const char* const STEP_NAMES[STEPS] = { "shown", "every page", "tray icon", "diagnostic run" };

// The dialog in use: every page, the tray icon, one diagnostic run.
void UseOurDialog(HWND dialog, CPeakMemory& memory, double (&peaks)[STEPS])
{
    peaks[SHOWN] = memory.PeakMb();
    ShowEveryPage(dialog, memory);
    peaks[PAGES] = memory.PeakMb();
    Click(dialog, IDC_TRAY_CHECK);
    memory.Watch(SAMPLE_MS);
    peaks[TRAY_ICON] = memory.PeakMb();
    HWND tests = ShowPage(FindSheet(dialog), 1);
    Click(tests, IDC_TEST_CHIP);
    memory.WatchUntil([tests] { return IsControlEnabled(tests, IDC_TEST_CHIP); }, RUN_WAIT_MS);
    memory.Watch(TRAY_TICKS_MS);
    peaks[DIAGNOSTIC_RUN] = memory.PeakMb();
}

double PeakMb(const BenchProgram& program, bool inUse, double (&peaks)[STEPS])
{
    CBenchProcess process;
    if (process.StartAndWaitForDialog(program) < 0)
        return -1;
    CPeakMemory memory(process.Handle());
    memory.Watch(SETTLE_MS);
    if (inUse) {
        if (program.path == OurProgram().path)
            UseOurDialog(process.Dialog(), memory, peaks);
        else
            ShowEveryPage(process.Dialog(), memory);
        memory.Watch(SETTLE_MS);
    }
    process.Close();
    return memory.PeakMb();
}

void Measure(const char* what, bool inUse)
{
    BenchProgram ours = OurProgram();
    BenchProgram bare = BareProgram();
    std::vector<double> oursMb, bareMb, ratios;
    std::vector<double> stepGrowth[STEPS];
    for (int pair = 0; pair < PAIRS; ++pair) {
        double peaks[STEPS] = {};
        double o, b;
        if (pair % 2 == 0) {
            o = PeakMb(ours, inUse, peaks);
            b = PeakMb(bare, inUse, peaks);
        } else {
            b = PeakMb(bare, inUse, peaks);
            o = PeakMb(ours, inUse, peaks);
        }
        if (o <= 0 || b <= 0)
            continue;
        oursMb.push_back(o);
        bareMb.push_back(b);
        ratios.push_back(o / b);
        for (int step = PAGES; step < STEPS; ++step)
            stepGrowth[step].push_back(peaks[step] - peaks[step - 1]);
    }
    if (ratios.empty()) {
        printf("  -   peak private memory, %s: not measured (no dialog came up)\n", what);
        return;
    }
    double ratio = Median(ratios);
    printf("%.2f  peak private memory, %s: %.2f times the bare dialog (target <= %.1f); median %.1f MB against "
           "%.1f MB, %zu paired runs\n",
           ratio / TARGET_RATIO, what, ratio, TARGET_RATIO, Median(oursMb), Median(bareMb), ratios.size());
    if (inUse) {
        printf("      growth after the dialog was shown (medians):");
        for (int step = PAGES; step < STEPS; ++step)
            printf("%s %s +%.2f MB", step == PAGES ? "" : ",", STEP_NAMES[step], Median(stepGrowth[step]));
        printf("\n");
    }
}

} // namespace

int main()
{
    CPluginSetting plugin("KR220NIC.DLL");
    Measure("dialog shown", false);
    Measure("in use (every page, a diagnostic run, the tray icon ticking)", true);
    return 0;
}
