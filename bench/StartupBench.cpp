// Times the start-up of kr220dia.exe against the bare dialog program: from
// CreateProcess to the first sight of the visible main dialog. The two are
// started in turns (the order alternating from pair to pair), so both see
// the same load of a shared machine; prints the median of the paired runs
// against the target (1.15 times the bare program with the shipped plug-in,
// 1.10 with the simulated one, which does less), with the spread of the
// ratios and the machine's load before and after, so that a run on a busy
// machine shows as one.
#include "BenchSupport.h"
#include <cstdio>

namespace {

const int WARM_UP_RUNS = 2;
const int PAIRS = 25;
const double SHIPPED_PLUGIN_TARGET = 1.15;
const double SIMULATED_PLUGIN_TARGET = 1.10;

// One start of the program to its visible dialog; the dialog is closed again.
double TimeStart(const BenchProgram& program)
{
    CBenchProcess process;
    double ms = process.StartAndWaitForDialog(program);
    process.Close();
    return ms;
}

struct PairedTimes {
    std::vector<double> ours;
    std::vector<double> bare;
    std::vector<double> ratios;
    int failures = 0;
};

PairedTimes RunPairs(const BenchProgram& ours, const BenchProgram& bare)
{
    for (int i = 0; i < WARM_UP_RUNS; ++i) {
        TimeStart(bare);
        TimeStart(ours);
    }
    PairedTimes times;
    for (int pair = 0; pair < PAIRS; ++pair) {
        double oursMs, bareMs;
        if (pair % 2 == 0) {
            oursMs = TimeStart(ours);
            bareMs = TimeStart(bare);
        } else {
            bareMs = TimeStart(bare);
            oursMs = TimeStart(ours);
        }
        if (oursMs < 0 || bareMs < 0) {
            ++times.failures;
            continue;
        }
        times.ours.push_back(oursMs);
        times.bare.push_back(bareMs);
        times.ratios.push_back(oursMs / bareMs);
    }
    return times;
}

void Report(const char* plugin, double target, const PairedTimes& times, const std::string& loadBefore)
{
    if (times.ratios.empty()) {
        printf("  -   start-up with %s: no run showed its dialog (%d failed)\n", plugin, times.failures);
        return;
    }
    double ratio = Median(times.ratios);
    printf("%.2f  start-up to the dialog shown, plug-in %s: %.2f times the bare dialog (target <= %.2f), "
           "median of %zu paired runs; medians %.0f ms against %.0f ms, fastest %.0f ms against %.0f ms",
           ratio / target, plugin, ratio, target, times.ratios.size(), Median(times.ours),
           Median(times.bare), Percentile(times.ours, 0), Percentile(times.bare, 0));
    if (times.failures)
        printf(", %d failed", times.failures);
    printf("\n      ratios: quartiles %.2f / %.2f / %.2f, range %.2f to %.2f; machine load (1, 5, 15 min) %s before, %s after\n",
           Percentile(times.ratios, 0.25), ratio, Percentile(times.ratios, 0.75), Percentile(times.ratios, 0),
           Percentile(times.ratios, 1), loadBefore.c_str(), MachineLoad().c_str());
}

} // namespace

int main()
{
    BenchProgram ours = OurProgram();
    BenchProgram bare = BareProgram();
    {
        CPluginSetting plugin("KR220NIC.DLL");
        std::string load = MachineLoad();
        Report("KR220NIC.DLL", SHIPPED_PLUGIN_TARGET, RunPairs(ours, bare), load);
    }
    {
        CPluginSetting plugin("SIMNIC.DLL");
        CSimScenario scenario("adapter=Simulated Adapter\nsummary=SIM\\0001|Simulated Adapter\ntest=7:0\npage=1\n");
        std::string load = MachineLoad();
        Report("SIMNIC.DLL", SIMULATED_PLUGIN_TARGET, RunPairs(ours, bare), load);
    }
    return 0;
}
