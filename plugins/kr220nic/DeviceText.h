// How the General page's driver and hardware lines are worded. Each function
// works only on what it is given, so that every way the system may answer
// can be tried without a device that answers that way.
#pragma once
#include <windows.h>
#include <string>

// Where a device sits on its bus, as Plug and Play describes it.
struct BusPosition {
    std::string enumerator;   // the first part of the device's instance id: "PCI", "USB", ...
    bool hasBusNumber = false;
    DWORD busNumber = 0;
    bool hasAddress = false;
    DWORD address = 0;        // on PCI: the device in the high word, the function in the low word
    std::string location;     // the location text: "PCI bus 3, device 0, function 0", ...
};

// "bus/device/function" on PCI ("3/0/0"), from the bus number and address
// properties, else read from the location text; on other buses the location
// text as it stands. Empty when nothing is known.
std::string BusSlotFuncText(const BusPosition& position);

// "0xF7C00000-0xF7C1FFFF".
std::string MemoryRangeText(ULONGLONG first, ULONGLONG last);
// The range of a memory resource descriptor's data (its header holds the
// allocated range); empty when the data is too short or holds no range.
std::string MemoryRangeText(const BYTE* data, size_t size);

// The full path of a driver's file from the form the service manager stores
// it in: "\SystemRoot\...", "System32\..." (under the Windows folder),
// "\??\C:\..." and "%SystemRoot%\..." (any environment variable) become full
// paths; a full path stays as it is.
std::string FullImagePath(const std::string& stored, const std::string& windowsFolder);

// A path cut to at most room characters by leaving out folders in its
// middle ("C:\...\drivers\kr220.sys"), so that the file name stays whole.
std::string ShortenPath(const std::string& path, size_t room);

// "a.b.c.d" from a version resource's fixed part.
std::string FileVersionText(const VS_FIXEDFILEINFO& fixed);

// "Example Networks, 6-12-2021"; either part alone when the other is
// missing; empty when both are.
std::string DriverLineText(const std::string& provider, const std::string& date);
