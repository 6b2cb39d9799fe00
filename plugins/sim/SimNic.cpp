// A NIC plug-in that plays a scenario (see SimScenario.h) and records the
// calls it receives, for tests and demonstrations. The scenario comes from
// SimConfigure, or from the file named by the environment variable
// KR220SIM_SCENARIO_<file base name> (KR220SIM_SCENARIO_SIMA for SIMA.DLL),
// or by KR220SIM_SCENARIO, or is the built-in default. Every export runs
// guarded: nothing thrown may reach the program.
#include "PluginExports.h"
#include "Guard.h"
#include "SimPage.h"
#include "SimResource.h"
#include "SimScenario.h"
#include "UnloadCleanup.h"
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Guards the scenario, the selection, the picture counter, the logs and the page list below.
// DllMain creates it on attach, before an export can run. A thread that holds it may enter it
// again.
CRITICAL_SECTION g_lock;
bool g_configured = false;
SimScenario g_scenario;
// Index of the selected adapter in g_scenario.adapters; -1 for none.
int g_selected = -1;
size_t g_pictureCalls = 0;
std::string g_callLog;
// What SimCallLog hands out. As a separate string it stays put while later calls append to
// g_callLog.
std::string g_callLogCopy;
// One slot per adapter number, null until GetNicTab makes the page. The pages are owned here.
std::vector<CSimPage*> g_pages;

struct Lock {
    Lock() { EnterCriticalSection(&g_lock); }
    ~Lock() { LeaveCriticalSection(&g_lock); }
};

HINSTANCE g_module;

std::string EnvironmentValue(const std::string& name)
{
    char value[MAX_PATH];
    DWORD length = GetEnvironmentVariableA(name.c_str(), value, sizeof value);
    // The length is 0 for a missing variable, and the size needed, which is not below the
    // buffer's, for one too long. Both read as empty, so a cut-off file name is not used.
    return length > 0 && length < sizeof value ? std::string(value) : std::string();
}

// The scenario file named for this copy of the plug-in, else the common one.
std::string ScenarioFileName()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(g_module, path, sizeof path);
    // A path that fills the buffer was cut off and counts as empty. Otherwise "SimA.dll" is
    // reduced to "SimA" and then "SIMA" for the variable's name; a path without a separator is
    // taken whole, as npos + 1 is 0.
    std::string baseName(path, length < sizeof path ? length : 0);
    baseName = baseName.substr(baseName.find_last_of("\\/") + 1);
    baseName = baseName.substr(0, baseName.find('.'));
    for (char& c : baseName)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    std::string own = EnvironmentValue("KR220SIM_SCENARIO_" + baseName);
    return own.empty() ? EnvironmentValue("KR220SIM_SCENARIO") : own;
}

// Loads the scenario on first use. Called with the lock held.
void EnsureScenario()
{
    if (g_configured)
        return;
    // Set before loading, so a load that throws is not tried again by each later call.
    g_configured = true;
    std::string file = ScenarioFileName();
    if (!file.empty()) {
        // A file that cannot be opened leaves the text empty, and Parse gets that empty text;
        // Default is used only when no file is named.
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        g_scenario = SimScenario::Parse(text.str());
    } else {
        g_scenario = SimScenario::Default();
    }
}

// Called with the lock held. A negative argument is logged like none, so CardName(-1) appears as
// "CardName();".
void Record(const char* call, int argument = -1)
{
    char entry[64];
    if (argument >= 0)
        snprintf(entry, sizeof entry, "%s(%d);", call, argument);
    else
        snprintf(entry, sizeof entry, "%s();", call);
    g_callLog += entry;
}

// The selected adapter, or null. Called with the lock held.
SimAdapter* Selected()
{
    EnsureScenario();
    if (g_selected < 0 || g_selected >= static_cast<int>(g_scenario.adapters.size()))
        return nullptr;
    return &g_scenario.adapters[static_cast<size_t>(g_selected)];
}

// Writes at most 52 bytes, the null included, so the destination must have that much room; longer
// text is cut.
void CopyText(char* destination, const std::string& text)
{
    lstrcpynA(destination, text.c_str(), 52);
}

void DeletePages()
{
    // The list is emptied before the first delete, so a SimForgetPage call made during deletion
    // finds no slots and cannot disturb this loop.
    std::vector<CSimPage*> pages;
    pages.swap(g_pages);
    for (CSimPage* page : pages)
        delete page;
}

} // namespace

// The slot is cleared, not erased: positions are adapter numbers, and erasing would shift the
// pages of later adapters. GetNicTab makes a new page for an empty slot.
void SimForgetPage(CSimPage* page)
{
    Lock lock;
    for (CSimPage*& slot : g_pages) {
        if (slot == page)
            slot = nullptr;
    }
}

extern "C" {

// Replaces the scenario and forgets the selection and the call log.
__declspec(dllexport) void __cdecl SimConfigure(const char* scenario)
{
    AfxRunGuarded(AfxUnexpected::Contain, [&] {
        Lock lock;
        // Parsing comes first: if it throws, the selection, counter and log are still as they
        // were. A null scenario is parsed as empty text.
        g_scenario = SimScenario::Parse(scenario ? scenario : "");
        g_configured = true;
        g_selected = -1;
        g_pictureCalls = 0;
        g_callLog.clear();
    });
}

// The calls received since the last SimConfigure or SimClearLog, each as
// "Name(argument);". Valid until the next call of SimCallLog.
__declspec(dllexport) const char* __cdecl SimCallLog()
{
    return AfxContained<const char*>("", [&]() -> const char* {
        Lock lock;
        g_callLogCopy = g_callLog;
        return g_callLogCopy.c_str();
    });
}

__declspec(dllexport) void __cdecl SimClearLog()
{
    AfxRunGuarded(AfxUnexpected::Contain, [&] {
        Lock lock;
        g_callLog.clear();
    });
}

int __cdecl Version(int* version)
{
    return AfxContained<int>(0, [&]() -> int {
        Lock lock;
        Record("Version");
        if (version)
            *version = 0x0226;
        return 1;
    });
}

int __cdecl CardName(int card, char* name)
{
    return AfxContained<int>(0, [&]() -> int {
        Lock lock;
        EnsureScenario();
        Record("CardName", card);
        int count = static_cast<int>(g_scenario.adapters.size());
        if (card < 0 || card >= count)
            return 0;
        const SimAdapter& adapter = g_scenario.adapters[static_cast<size_t>(card)];
        CopyText(name, adapter.name);
        // A scenario may dictate the answer; otherwise 2 marks the last adapter and 1 the others,
        // so three adapters answer 1, 1, 2. A number out of range gives 0 and leaves the name
        // untouched.
        if (adapter.more >= 0)
            return adapter.more;
        return card == count - 1 ? 2 : 1;
    });
}

LPCSTR __cdecl Picture()
{
    return AfxContained<LPCSTR>(nullptr, [&]() -> LPCSTR {
        Lock lock;
        EnsureScenario();
        Record("Picture");
        if (g_scenario.pictures.empty())
            return nullptr;
        // Each call takes the next picture and the last one repeats: a list of two answers first,
        // second, second. Entries that yield null use up a call too.
        size_t index = g_pictureCalls < g_scenario.pictures.size() ? g_pictureCalls : g_scenario.pictures.size() - 1;
        ++g_pictureCalls;
        const std::string& picture = g_scenario.pictures[index];
        if (picture.empty() || picture == "0")
            return nullptr;
        // All digits means a resource number, packed into the pointer; other text is a resource
        // name.
        if (picture.find_first_not_of("0123456789") == std::string::npos)
            return MAKEINTRESOURCEA(atoi(picture.c_str()));
        // Static, so the returned pointer outlives the call; it holds until a later call returns
        // another name.
        static std::string name;
        name = picture;
        return name.c_str();
    });
}

int __cdecl UnSelectCard()
{
    return AfxContained<int>(IDS_SIM_UNSELECT, [&]() -> int {
        Lock lock;
        Record("UnSelectCard");
        SimAdapter* adapter = Selected();
        // A scenario can refuse, and the adapter then stays selected. With nothing selected the
        // call succeeds.
        if (adapter && adapter->unselectResult != 0)
            return adapter->unselectResult;
        g_selected = -1;
        return 0;
    });
}

int __cdecl SelectCard(int card)
{
    return AfxContained<int>(IDS_SIM_SELECT, [&]() -> int {
        Lock lock;
        EnsureScenario();
        Record("SelectCard", card);
        if (card < 0 || card >= static_cast<int>(g_scenario.adapters.size()))
            return IDS_SIM_SELECT;
        const SimAdapter& adapter = g_scenario.adapters[static_cast<size_t>(card)];
        // A refusal leaves the earlier selection in place, as does a number out of range.
        if (adapter.selectResult != 0)
            return adapter.selectResult;
        g_selected = card;
        return 0;
    });
}

CPropertyPage* __cdecl GetNicTab()
{
    return AfxContained<CPropertyPage*>(nullptr, [&]() -> CPropertyPage* {
        Lock lock;
        Record("GetNicTab");
        SimAdapter* adapter = Selected();
        if (!adapter || !adapter->hasPage)
            return nullptr;
        // The list only grows, so pages already made keep their slots. Selected has checked
        // g_selected against the same adapter count, which makes the index below valid.
        if (g_pages.size() < g_scenario.adapters.size())
            g_pages.resize(g_scenario.adapters.size(), nullptr);
        CSimPage*& page = g_pages[static_cast<size_t>(g_selected)];
        // The page is made on first request and kept, so later calls for the same adapter return
        // the same object.
        if (!page)
            page = new CSimPage(adapter->name.c_str());
        return page;
    });
}

int __cdecl CardSummaryName(int item)
{
    return AfxContained<int>(0, [&]() -> int {
        Lock lock;
        Record("CardSummaryName", item);
        SimAdapter* adapter = Selected();
        return adapter && item >= 0 && item < static_cast<int>(adapter->summary.size()) ? 1 : 0;
    });
}

int __cdecl CardSummaryValue(int item, char* value)
{
    return AfxContained<int>(0, [&]() -> int {
        Lock lock;
        Record("CardSummaryValue", item);
        SimAdapter* adapter = Selected();
        if (!adapter || item < 0 || item >= static_cast<int>(adapter->summary.size()))
            return 0;
        // An item can have a name but no text: CardSummaryName then answers 1 and this call 0,
        // with the buffer untouched. The index was checked against summary, so summaryHasText must
        // be at least as long.
        if (!adapter->summaryHasText[static_cast<size_t>(item)])
            return 0;
        CopyText(value, adapter->summary[static_cast<size_t>(item)]);
        return 1;
    });
}

int __cdecl TestName(int test)
{
    return AfxContained<int>(0, [&]() -> int {
        Lock lock;
        Record("TestName", test);
        SimAdapter* adapter = Selected();
        if (!adapter || test < 0 || test >= static_cast<int>(adapter->tests.size()))
            return 0;
        return adapter->tests[static_cast<size_t>(test)].nameResult;
    });
}

int __cdecl RunTest(int test)
{
    return AfxContained<int>(IDS_SIM_CABLE, [&]() -> int {
        // A copy, because the adapter may be replaced by SimConfigure once the inner block has
        // released the lock.
        SimTest outcome;
        {
            Lock lock;
            Record("RunTest", test);
            SimAdapter* adapter = Selected();
            if (!adapter || test < 0 || test >= static_cast<int>(adapter->tests.size()))
                return IDS_SIM_CABLE;
            outcome = adapter->tests[static_cast<size_t>(test)];
        }
        // A long test must not hold up the other thread's calls.
        if (outcome.durationMs > 0)
            Sleep(static_cast<DWORD>(outcome.durationMs));
        return outcome.runResult;
    });
}

int __cdecl RestartNIC()
{
    return AfxContained<int>(0, [&]() -> int {
        Lock lock;
        Record("RestartNIC");
        return 0;
    });
}

int __cdecl NumberFramesSent()
{
    return AfxContained<int>(0, [&]() -> int {
        Lock lock;
        Record("NumberFramesSent");
        SimAdapter* adapter = Selected();
        return adapter ? adapter->sent : 0;
    });
}

int __cdecl NumberFramesReceived()
{
    return AfxContained<int>(0, [&]() -> int {
        Lock lock;
        Record("NumberFramesReceived");
        SimAdapter* adapter = Selected();
        return adapter ? adapter->received : 0;
    });
}

// The optional status report; exported by the copy built as SIMSTAT.DLL only,
// so the other copies are plug-ins without it. It answers as the scenario
// says, for any adapter, selected or not.
int __cdecl NicStatusReport(int card, int json, char* buffer, int capacity)
{
    return AfxContained<int>(0, [&]() -> int {
        Lock lock;
        EnsureScenario();
        Record("NicStatusReport", card);
        if (card < 0 || card >= static_cast<int>(g_scenario.adapters.size()))
            return 0;
        const SimAdapter& adapter = g_scenario.adapters[static_cast<size_t>(card)];
        const std::string& text = json ? adapter.statusJson : adapter.statusText;
        if (text.empty())
            return 0;
        // The size includes the null and is returned whether or not the text was copied, so a
        // caller can ask with a null buffer first and then call again. For "OK" it is 3: a
        // capacity of 2 writes nothing and still returns 3.
        int needed = static_cast<int>(text.size()) + 1;
        if (buffer && capacity >= needed)
            memcpy(buffer, text.c_str(), static_cast<size_t>(needed));
        return needed;
    });
}

#ifndef SIM_WITHOUT_LINKSTATE
int __cdecl LinkState()
{
    return AfxContained<int>(0, [&]() -> int {
        Lock lock;
        Record("LinkState");
        SimAdapter* adapter = Selected();
        // With no adapter selected the answer is 0, as for the frame counts.
        return adapter ? adapter->link : 0;
    });
}
#endif

} // extern "C"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = module;
        InitializeCriticalSection(&g_lock);
    } else if (reason == DLL_PROCESS_DETACH) {
        // On FreeLibrary the pages the program kept are released; at process
        // exit windows and heaps are going away and nothing is touched.
        if (!reserved)
            DeletePages();
        DeleteCriticalSection(&g_lock);
        if (!reserved)
            ReleaseRuntimeOnUnload();
    }
    return TRUE;
}
