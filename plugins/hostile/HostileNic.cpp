// A NIC plug-in that breaks the contract on purpose, for the tests that prove
// the program survives it. Without instructions it behaves: two adapters,
// eleven summary values, two tests that pass at once. The environment
// variable KR220HOSTILE, read when the plug-in is loaded, names the ways it
// misbehaves (separated by commas):
//
//   long-texts           CardName and CardSummaryValue write 400 characters
//   endless-summary      CardSummaryName never answers 0
//   endless-tests        TestName never answers 0
//   many-tests           100 000 tests, each passing at once
//   missing-names        TestName names strings the plug-in does not have
//   missing-result       RunTest fails with a string the plug-in does not have
//   slow-tests           RunTest takes 300 ms
//   slow-listing         CardName takes 3 s for the first adapter, as a
//                        plug-in that wakes its hardware while listed would
//   endless-run          RunTest never returns
//   select-fails         SelectCard always fails
//   select-fails-in-run  SelectCard fails while a RunTest is in progress
//   new-page-each-call   GetNicTab makes a new page on every call
//   deep-stack           RunTest uses 1.2 MB of stack, as a deep recursion or a
//                        large local buffer of a real plug-in would
#include "Guard.h"
#include "HostileResource.h"
#include "PluginExports.h"
#include "PropertySheet.h"
#include "UnloadCleanup.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int ADAPTERS = 2;
const int SUMMARY_ITEMS = 11;
const int NORMAL_TESTS = 2;
const int MANY_TESTS = 100000;
const int OVERLONG_TEXT = 400;
const DWORD SLOW_TEST_MS = 300;
const DWORD SLOW_LISTING_MS = 3000;
const size_t DEEP_STACK_BYTES = 1200 * 1024;

std::string g_misbehaviour;
int g_selected = -1;
LONG g_testsRunning = 0;
HANDLE g_never = nullptr;   // an event nobody sets

bool Misbehaves(const char* how)
{
    std::string word = std::string(",") + how + ",";
    return ("," + g_misbehaviour + ",").find(word) != std::string::npos;
}

void ReadMisbehaviour()
{
    char value[512] = "";
    DWORD length = GetEnvironmentVariableA("KR220HOSTILE", value, sizeof value);
    g_misbehaviour = length < sizeof value ? std::string(value, length) : std::string();
}

// Writes text as the contract asks, or, when told to, far past the 52 bytes
// the program is entitled to.
void WriteText(char* buffer, const std::string& text)
{
    if (Misbehaves("long-texts")) {
        memset(buffer, 'X', OVERLONG_TEXT);
        buffer[OVERLONG_TEXT] = '\0';
        return;
    }
    lstrcpynA(buffer, text.c_str(), 52);
}

class CHostilePage;
std::vector<CHostilePage*> g_pages;          // every page made and not deleted yet
CHostilePage* g_adapterPages[ADAPTERS] = {};  // the page handed out for each adapter

class CHostilePage : public CPropertyPage {
public:
    CHostilePage() : CPropertyPage(IDD_HOSTILE_PAGE) { g_pages.push_back(this); }
    // The program may delete a page; it is then never handed out again.
    ~CHostilePage() override
    {
        std::replace(g_pages.begin(), g_pages.end(), this, static_cast<CHostilePage*>(nullptr));
        std::replace(std::begin(g_adapterPages), std::end(g_adapterPages), this, static_cast<CHostilePage*>(nullptr));
    }
};

void DeletePages()
{
    std::vector<CHostilePage*> pages;
    pages.swap(g_pages);
    for (CHostilePage* page : pages)
        delete page;
}

int TestCount()
{
    if (Misbehaves("endless-tests"))
        return INT_MAX;
    return Misbehaves("many-tests") ? MANY_TESTS : NORMAL_TESTS;
}

} // namespace

extern "C" {

int __cdecl Version(int* version)
{
    if (version)
        *version = 1;
    return 0;
}

int __cdecl CardName(int card, char* name)
{
    if (card < 0 || card >= ADAPTERS)
        return 0;
    if (card == 0 && Misbehaves("slow-listing"))
        Sleep(SLOW_LISTING_MS);
    return AfxContained(0, [&] {
        WriteText(name, "Hostile adapter " + std::to_string(card));
        return card + 1 < ADAPTERS ? 1 : 2;
    });
}

LPCSTR __cdecl Picture()
{
    return nullptr;
}

int __cdecl UnSelectCard()
{
    g_selected = -1;
    return 0;
}

int __cdecl SelectCard(int card)
{
    if (Misbehaves("select-fails") || (Misbehaves("select-fails-in-run") && g_testsRunning > 0))
        return IDS_HOSTILE_SELECT;
    g_selected = card;
    return 0;
}

CPropertyPage* __cdecl GetNicTab()
{
    return AfxContained<CPropertyPage*>(nullptr, []() -> CPropertyPage* {
        if (g_selected < 0)
            return nullptr;
        if (Misbehaves("new-page-each-call"))
            return new CHostilePage;
        CHostilePage*& page = g_adapterPages[g_selected];
        if (!page)
            page = new CHostilePage;
        return page;
    });
}

int __cdecl CardSummaryName(int item)
{
    if (Misbehaves("endless-summary"))
        return 1;
    return g_selected >= 0 && item >= 0 && item < SUMMARY_ITEMS;
}

int __cdecl CardSummaryValue(int item, char* value)
{
    return AfxContained(0, [&] {
        WriteText(value, "Hostile value " + std::to_string(item));
        return 1;
    });
}

int __cdecl TestName(int test)
{
    if (test < 0 || test >= TestCount())
        return 0;
    return Misbehaves("missing-names") ? IDS_HOSTILE_MISSING + test : IDS_HOSTILE_TEST;
}

namespace {

// Touches every page of a large local buffer, so that the stack really grows.
int UseDeepStack()
{
    volatile char buffer[DEEP_STACK_BYTES];
    for (size_t at = 0; at < sizeof buffer; at += 4096)
        buffer[at] = static_cast<char>(at);
    return buffer[DEEP_STACK_BYTES - 4096] == 0 ? 0 : 0;
}

} // namespace

int __cdecl RunTest(int)
{
    InterlockedIncrement(&g_testsRunning);
    if (Misbehaves("deep-stack"))
        UseDeepStack();
    if (Misbehaves("endless-run"))
        WaitForSingleObject(g_never, INFINITE);
    if (Misbehaves("slow-tests"))
        Sleep(SLOW_TEST_MS);
    InterlockedDecrement(&g_testsRunning);
    return Misbehaves("missing-result") ? IDS_HOSTILE_MISSING : 0;
}

int __cdecl RestartNIC()
{
    return 0;
}

int __cdecl NumberFramesSent()
{
    return 1;
}

int __cdecl NumberFramesReceived()
{
    return 2;
}

int __cdecl LinkState()
{
    return 1;
}

} // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        ReadMisbehaviour();
        g_never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    } else if (reason == DLL_PROCESS_DETACH && !reserved) {
        // On FreeLibrary: the pages the program did not delete go with us.
        DeletePages();
        ReleaseRuntimeOnUnload();
    }
    return TRUE;
}
