// Times the main dialog's apply of 255 rules into the CoS key and 8 adapter
// keys of the driver family, with the stand-in driver library; prints the
// median of several runs against the 100 ms target. Then the rewriting of
// 5,000 and 30,000 overlapping rules into the driver's form, which OK does
// while the window waits.
#include "ApplyPriorities.h"
#include "PriorityList.h"
#include "PriorityStore.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int RULES = 255;
const int ADAPTER_KEYS = 8;
const int RUNS = 9;
const double TARGET_MS = 100.0;

// Adapter keys that the search of this platform finds.
std::vector<std::string> CreateAdapterKeys()
{
    std::vector<std::string> keys;
    CosPlatform platform = CosPlatform::Current();
    for (int i = 0; i < ADAPTER_KEYS; ++i) {
        std::string path;
        HKEY key;
        if (platform.IsOldNt())
            path = "SYSTEM\\CurrentControlSet\\Services\\zrl58xx" + std::to_string(90 + i);
        else if (platform.platformId == VER_PLATFORM_WIN32_WINDOWS)
            path = "SYSTEM\\CurrentControlSet\\Services\\Class\\Net\\98" + std::to_string(10 + i);
        else
            path = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\98" +
                   std::to_string(10 + i);
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
            ERROR_SUCCESS) {
            RegSetValueExA(key, "InfSection", 0, REG_SZ, reinterpret_cast<const BYTE*>("ZRL58XX"), 8);
            RegCloseKey(key);
        }
        keys.push_back(path);
    }
    return keys;
}

// 255 switched-on rules, one protocol each, none overlapping: 255 driver entries.
void MakeRules(CPriorityRules& rules)
{
    const uint32_t protocols[] = { COS_PROTO_TCP, COS_PROTO_UDP, COS_PROTO_IPX };
    for (int i = 0; i < RULES; ++i) {
        PriorityEntry rule = {};
        snprintf(rule.name, sizeof rule.name, "Application %03d", i);
        rule.protocol = protocols[i % 3];
        rule.rangeStart = static_cast<uint32_t>(i * 200);
        rule.rangeEnd = rule.rangeStart + 99;
        rule.priority = i % 8;
        rule.enabled = 1;
        rules.LinkNewPriority(rule);
    }
}

// Rules of all protocols whose ranges overlap here and there, as a long list
// that a script made would hold.
void MakeManyRules(CPriorityRules& rules, int count)
{
    uint32_t seed = 220;
    auto next = [&seed](uint32_t limit) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % limit;
    };
    for (int i = 0; i < count; ++i) {
        PriorityEntry rule = {};
        snprintf(rule.name, sizeof rule.name, "Rule %05d", i);
        rule.protocol = 1 + next(7);
        rule.rangeStart = next(65000);
        rule.rangeEnd = rule.rangeStart + next(20);
        rule.priority = static_cast<int32_t>(next(8));
        rule.enabled = 1;
        rules.LinkNewPriority(rule);
    }
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

int main()
{
    std::vector<std::string> adapterKeys = CreateAdapterKeys();
    std::vector<double> times;
    for (int run = 0; run < RUNS; ++run) {
        // The first run writes into empty keys; the others repeat an OK with
        // the same rules, as a user does who opens the dialog and presses OK.
        CPriorityRules rules;
        rules.SetPageShown(true);
        if (run == 0)
            MakeRules(rules);
        else
            rules.LoadPriorities();
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        CosFailures failures = ApplyPriorities(rules);
        QueryPerformanceCounter(&end);
        if (!failures.Empty())
            printf("OK failed: %s\n", DescribeCosFailures(failures).c_str());
        times.push_back(Milliseconds(start, end));
    }
    double first = times.front();
    times.erase(times.begin());
    std::sort(times.begin(), times.end());
    double median = times[times.size() / 2];

    // Where the time of a repeated OK goes: the store of the rules, and one
    // key's parameter values.
    CPriorityRules rules;
    rules.LoadPriorities();
    CosFailures failures;
    LARGE_INTEGER start, stored, normalized, written;
    QueryPerformanceCounter(&start);
    StorePriorities(rules, failures);
    QueryPerformanceCounter(&stored);
    PriorityEntry* driverForm = rules.NormalizedCopy();
    QueryPerformanceCounter(&normalized);
    WriteDriverParameters(COS_KEY_PATH, CosPlatform::Current(), DriverParameters(driverForm, rules.Enabled()),
                          failures);
    QueryPerformanceCounter(&written);
    FreePriorityChain(driverForm);
    printf("%.2f  OK with %d rules and %d adapter keys, repeated: %.1f ms median of %d (target < %.0f ms; "
           "fastest %.1f, slowest %.1f)\n",
           median / TARGET_MS, RULES, ADAPTER_KEYS, median, RUNS - 1, TARGET_MS, times.front(), times.back());
    printf("%.2f  OK with %d rules and %d adapter keys, first into empty keys: %.1f ms (target < %.0f ms)\n",
           first / TARGET_MS, RULES, ADAPTER_KEYS, first, TARGET_MS);
    printf("      of which: storing the rules %.1f ms, normalising %.2f ms; one key's parameter values compared in full (without its stamp) %.1f ms\n",
           Milliseconds(start, stored), Milliseconds(stored, normalized), Milliseconds(normalized, written));

    // Storing every rule changed, beside the driver parameters of the CoS
    // key: each rule goes through the journal.
    CPriorityRules changed;
    changed.LoadPriorities();
    for (PriorityEntry* entry = changed.Entries(); entry; entry = entry->next)
        entry->priority = (entry->priority + 1) % 8;
    LARGE_INTEGER changeStart, changeEnd;
    QueryPerformanceCounter(&changeStart);
    CosFailures changeFailures;
    StorePriorities(changed, changeFailures);
    QueryPerformanceCounter(&changeEnd);
    double changeMs = Milliseconds(changeStart, changeEnd);
    printf("%.2f  storing %d rules that all changed: %.1f ms (target < %.0f ms)\n", changeMs / TARGET_MS, RULES,
           changeMs, TARGET_MS);

    // The driver's form of many rules: the normalising step of OK.
    const double NORMALISE_TARGET_MS = 100.0;
    for (int count : { 5000, 30000 }) {
        CPriorityRules many;
        MakeManyRules(many, count);
        LARGE_INTEGER from, to;
        QueryPerformanceCounter(&from);
        PriorityEntry* form = many.NormalizedCopy();
        QueryPerformanceCounter(&to);
        int entries = 0;
        for (PriorityEntry* entry = form; entry; entry = entry->next)
            ++entries;
        FreePriorityChain(form);
        double ms = Milliseconds(from, to);
        printf("%.2f  the driver's form of %d overlapping rules: %.1f ms, %d entries (target < %.0f ms)\n",
               ms / NORMALISE_TARGET_MS, count, ms, entries, NORMALISE_TARGET_MS);
    }

    for (const std::string& key : adapterKeys)
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, key.c_str()), RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, COS_KEY_PATH);
    return 0;
}
