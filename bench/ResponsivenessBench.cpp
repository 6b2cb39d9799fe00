// How soon the user-interface thread of kr220dia.exe answers a message sent
// from another process while diagnostic runs follow one another and the tray
// icon ticks. The simulated plug-in plays the tests: once many instant ones,
// once a few slow ones; then KR220NIC.DLL runs its own tests on the
// machine's adapter, once with its Status page shown, whose refresh is also
// timed alone (the page's own timer message, sent from here) against 2 ms.
// The bare dialog program runs at the same time and is sent the same
// messages in turn, which shows what the shared machine itself adds. Prints
// the 99th percentile of the reply times against 50 ms.
#include "BenchSupport.h"
#include "resource.h"
#include <cstdio>
#include <string>

namespace {

const double TARGET_MS = 50;
const double PHASE_MS = 12000;   // six ticks of the link monitor
const DWORD PAUSE_MS = 5;        // between two rounds of messages
const int DIAGNOSTICS_PAGE = 1;
const double REFRESH_TARGET_MS = 2;
// The Status page's refresh timer (plugins/kr220nic/StatusPage.h).
const UINT_PTR STATUS_REFRESH_TIMER = 1;

struct Phase {
    const char* name;
    const char* plugin;
    std::string scenario;   // of the simulated plug-in
    bool statusPage;        // the plug-in's own page shown during the runs
};

std::string AdapterWithTests(int count, int durationMs)
{
    std::string scenario = "adapter=Probe Adapter\nsummary=SIM\\0001|Probe Adapter\nsent=1200\nreceived=3400\npage=1\n";
    for (int i = 0; i < count; ++i)
        scenario += "test=" + std::to_string(i % 2 ? 8 : 7) + ":0:" + std::to_string(durationMs) + "\n";
    return scenario;
}

struct Replies {
    std::vector<double> ours;
    std::vector<double> bare;
    std::vector<double> refreshes;       // of the Status page, with the message's way there and back
    std::vector<double> bareMessages;    // the same message's way to the bare dialog and back
    int runs = 0;
};

// The milliseconds until the window's thread has handled the message.
double HandlingTimeMs(HWND window, UINT message, WPARAM w)
{
    DWORD_PTR result = 0;
    double start = NowMs();
    if (!SendMessageTimeoutA(window, message, w, 0, SMTO_NORMAL, 10000, &result))
        return 10000;
    return NowMs() - start;
}

Replies Probe(const Phase& phase)
{
    Replies replies;
    CPluginSetting plugin(phase.plugin);
    CSimScenario scenario(phase.scenario);
    CBenchProcess bare, ours;
    if (bare.StartAndWaitForDialog(BareProgram()) < 0 || ours.StartAndWaitForDialog(OurProgram()) < 0)
        return replies;
    HWND dialog = ours.Dialog();
    Click(dialog, IDC_TRAY_CHECK);
    HWND sheet = FindSheet(dialog);
    HWND status = phase.statusPage ? ShowPage(sheet, PageCount(sheet) - 1) : nullptr;
    // The Diagnostics page's window is made once shown; the runs are
    // started there while the Status page stays on top.
    HWND tests = ShowPage(sheet, DIAGNOSTICS_PAGE);
    if (status)
        ShowPage(sheet, PageCount(sheet) - 1);

    double end = NowMs() + PHASE_MS;
    while (NowMs() < end) {
        // A new run as soon as the last one has ended; the click itself is
        // not timed (it waits for the ended worker, as the program must).
        if (IsControlEnabled(tests, IDC_TEST_CHIP)) {
            Click(tests, IDC_TEST_CHIP);
            ++replies.runs;
        }
        replies.ours.push_back(ReplyTimeMs(dialog));
        replies.bare.push_back(ReplyTimeMs(bare.Dialog()));
        if (status) {
            replies.refreshes.push_back(HandlingTimeMs(status, WM_TIMER, STATUS_REFRESH_TIMER));
            replies.bareMessages.push_back(HandlingTimeMs(bare.Dialog(), WM_NULL, 0));
        }
        Sleep(PAUSE_MS);
    }
    Click(dialog, IDC_TRAY_CHECK);
    ours.Close();
    bare.Close();
    return replies;
}

void Report(const Phase& phase, const Replies& replies)
{
    if (replies.ours.empty()) {
        printf("  -   UI thread's reply, %s: not measured (no dialog came up)\n", phase.name);
        return;
    }
    double p99 = Percentile(replies.ours, 0.99);
    printf("%.2f  UI thread's reply to another process, %s, tray icon ticking: 99th percentile %.1f ms "
           "(target <= %.0f ms); median %.2f ms, slowest %.1f ms; the bare dialog meanwhile %.1f ms and %.1f ms; "
           "%zu messages, %d runs\n",
           p99 / TARGET_MS, phase.name, p99, TARGET_MS, Median(replies.ours), Percentile(replies.ours, 1.0),
           Percentile(replies.bare, 0.99), Percentile(replies.bare, 1.0), replies.ours.size(), replies.runs);
    if (replies.refreshes.empty())
        return;
    double refresh = Median(replies.refreshes);
    printf("%.2f  one refresh of KR220NIC.DLL's Status page on the UI thread, sent from another process: median "
           "%.2f ms (target <= %.0f ms), 99th percentile %.2f ms; a message's way to the bare dialog and back "
           "meanwhile: median %.2f ms; %zu refreshes\n",
           refresh / REFRESH_TARGET_MS, refresh, REFRESH_TARGET_MS, Percentile(replies.refreshes, 0.99),
           Median(replies.bareMessages), replies.refreshes.size());
}

} // namespace

int main()
{
    const Phase phases[] = {
        { "runs of 40 instant tests", "SIMNIC.DLL", AdapterWithTests(40, 0), false },
        { "runs of 4 tests of 400 ms", "SIMNIC.DLL", AdapterWithTests(4, 400), false },
        { "KR220NIC.DLL's own tests", "KR220NIC.DLL", "", false },
        { "KR220NIC.DLL's own tests, its Status page shown", "KR220NIC.DLL", "", true },
    };
    for (const Phase& phase : phases)
        Report(phase, Probe(phase));
    return 0;
}
