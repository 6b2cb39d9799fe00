// The NIC plug-in contract as the program sees it: 45 exports resolved by
// name, of which the program calls fourteen. Every entry point uses the C
// calling convention and returns a 32-bit integer or a pointer.
#pragma once
#include <cstddef>
#include <windows.h>

class CPropertyPage;

// Size of the buffers the plug-in writes adapter names and summary values into.
constexpr int NIC_TEXT_SIZE = 52;

// CardSummaryName and TestName are asked about indices 0, 1, 2, ... until they
// answer 0, but never past this many: a plug-in whose list never ends must
// not hang the program. The contract's lists are small.
constexpr int NIC_LIST_LIMIT = 1000;

extern "C" {
typedef int (__cdecl* NicVersionFn)(int* version);
typedef int (__cdecl* NicCardNameFn)(int card, char* name);
typedef LPCSTR (__cdecl* NicPictureFn)();
typedef int (__cdecl* NicNoArgFn)();
typedef int (__cdecl* NicIndexFn)(int index);
typedef CPropertyPage* (__cdecl* NicGetTabFn)();
typedef int (__cdecl* NicSummaryValueFn)(int item, char* value);
typedef INT_PTR (__cdecl* NicUnusedFn)();
typedef int (__cdecl* NicStatusReportFn)(int card, int json, char* buffer, int capacity);
}

// The resolved entry points; a member is null when the plug-in does not
// export that name.
struct NicEntryPoints {
    NicUnusedFn init_dll;               // slot 0
    NicVersionFn Version;
    NicCardNameFn CardName;
    NicIndexFn SelectCard;
    NicNoArgFn UnSelectCard;
    NicGetTabFn GetNicTab;
    NicUnusedFn SetResourceHandle;
    NicPictureFn Picture;
    NicIndexFn CardSummaryName;         // slot 8
    NicSummaryValueFn CardSummaryValue;
    NicUnusedFn CardSummaryHelp;
    NicUnusedFn CardDetailsName;
    NicUnusedFn CardDetailsValue;
    NicUnusedFn CardDetailsHelp;
    NicUnusedFn Restart;
    NicUnusedFn ConfigName;
    NicUnusedFn ConfigOption;           // slot 16
    NicUnusedFn ConfigValue;
    NicUnusedFn AutoConfig;
    NicUnusedFn OKToChangeConfigValue;
    NicUnusedFn ChangeConfigValue;
    NicUnusedFn SetFactoryDefaults;
    NicUnusedFn UndoChange;
    NicUnusedFn SaveConfigChanges;
    NicUnusedFn ConfigHelp;             // slot 24
    NicUnusedFn StatisticsName;
    NicUnusedFn StatisticsValue;
    NicUnusedFn ClearStats;
    NicUnusedFn StatisticsHelp;
    NicIndexFn TestName;
    NicIndexFn RunTest;
    NicUnusedFn TestHelp;
    NicUnusedFn CurrentLinkSpeed;       // slot 32
    NicNoArgFn NumberFramesSent;
    NicNoArgFn NumberFramesReceived;
    NicUnusedFn StopNIC;
    NicNoArgFn RestartNIC;
    NicUnusedFn AutoEcho;
    NicUnusedFn BusType;
    NicUnusedFn HelpOnError;
    NicUnusedFn RemoteWakeup;           // slot 40
    NicUnusedFn IPAddress;
    NicUnusedFn Gateway;
    NicUnusedFn UseDHCP;
    NicNoArgFn LinkState;               // slot 44
};
static_assert(sizeof(NicEntryPoints) == 45 * sizeof(void*), "one pointer per slot");

// One row of the name table: where the entry point goes and the export name.
struct NicEntryRow {
    unsigned offset;   // byte offset into NicEntryPoints
    LPCSTR name;       // null in the end row
};

// All 45 export names in lookup order, ended by a row with a null name.
extern const NicEntryRow NicEntryTable[46];

// How many of the exports the program calls, and their names.
constexpr int NIC_REQUIRED_ENTRY_COUNT = 14;
extern const LPCSTR NicRequiredEntries[NIC_REQUIRED_ENTRY_COUNT];

// An optional export beyond the 45, looked up by name on its own: the
// adapter's own status sections for the support report, as text (json 0:
// UTF-8, CRLF) or as one JSON object (json 1). It returns the size needed,
// NUL included, and writes only when capacity is at least that; 0 for an
// unknown card. Plug-ins without it work exactly as before.
constexpr char NIC_STATUS_REPORT_ENTRY[] = "NicStatusReport";
