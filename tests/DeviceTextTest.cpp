// How KR220NIC.DLL words the device lines of the General page, from every
// kind of answer the system may give, including those this Wine never gives
// (the bus number and address properties, the configuration manager's
// memory descriptors).
#include "DeviceText.h"
#include <cfgmgr32.h>
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

// A negative busNumber or address stands for a property the system did not report: the flag turns
// false and the value becomes 0. Since 0 is also a real bus number and address, only the flags
// tell the two apart. The address comes as a long long so that 0xFFFFFFFF stays positive and
// reaches the DWORD with every bit set, while -1 still means absent.
BusPosition Position(const char* enumerator, int busNumber, long long address, const char* location)
{
    BusPosition position;
    position.enumerator = enumerator;
    position.hasBusNumber = busNumber >= 0;
    position.busNumber = busNumber >= 0 ? static_cast<DWORD>(busNumber) : 0;
    position.hasAddress = address >= 0;
    position.address = address >= 0 ? static_cast<DWORD>(address) : 0;
    position.location = location;
    return position;
}

// A memory resource descriptor's data as the configuration manager hands it
// out: the header with the allocated range, then one range record.
std::vector<BYTE> MemoryDescriptor(ULONGLONG base, ULONGLONG end)
{
    // Zeroed first, so the range record behind the header holds only zeros. The expected texts can
    // therefore come only from the header's allocated base and end.
    MEM_RESOURCE resource = {};
    resource.MEM_Header.MD_Count = 1;
    resource.MEM_Header.MD_Type = MType_Range;
    resource.MEM_Header.MD_Alloc_Base = base;
    resource.MEM_Header.MD_Alloc_End = end;
    std::vector<BYTE> data(sizeof resource);
    memcpy(data.data(), &resource, sizeof resource);
    return data;
}

} // namespace

TEST(DeviceText, BusSlotFuncFromTheAddressPropertiesOrTheLocationText)
{
    const int NONE = -1;
    // The row with bus 3 but no address expects 4/5/6: with one property missing the location text
    // supplies all three numbers, and the two sources are not mixed. "pci" counts as PCI, and an
    // empty enumerator still has its text read. A missing function, a trailing space, a minus sign
    // or a ten-digit bus number leaves the text unchanged.
    struct Case {
        BusPosition position;
        const char* expected;
    } cases[] = {
        // PCI with both properties: the device in the address's high word, the function in its low word.
        { Position("PCI", 3, 0x00020001, "PCI bus 3, device 2, function 1"), "3/2/1" },
        { Position("pci", 0, 0x001F0007, ""), "0/31/7" },
        { Position("PCI", 255, 0xFFFFFFFF, ""), "255/65535/65535" },
        // Only the location text, as this Wine gives it.
        { Position("PCI", NONE, NONE, "PCI bus 3, device 0, function 0"), "3/0/0" },
        { Position("PCI", 3, NONE, "PCI bus 4, device 5, function 6"), "4/5/6" },
        { Position("", NONE, NONE, "PCI bus 12, device 31, function 7"), "12/31/7" },
        // Text that is not the system's wording stands as it is.
        { Position("PCI", NONE, NONE, "PCI bus 3, device 0"), "PCI bus 3, device 0" },
        { Position("PCI", NONE, NONE, "PCI bus 3, device 0, function 0 "), "PCI bus 3, device 0, function 0 " },
        { Position("PCI", NONE, NONE, "PCI bus 3, device -1, function 0"), "PCI bus 3, device -1, function 0" },
        { Position("PCI", NONE, NONE, "PCI bus 1234567890, device 0, function 0"),
          "PCI bus 1234567890, device 0, function 0" },
        // Other buses: the location text, whatever the properties say.
        { Position("USB", 1, 0x00000002, "Port_#0002.Hub_#0001"), "Port_#0002.Hub_#0001" },
        { Position("ROOT", NONE, NONE, ""), "" },
        { Position("PCI", NONE, NONE, ""), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position.enumerator + " / " + c.position.location);
        EXPECT_EQ(c.expected, BusSlotFuncText(c.position));
    }
}

TEST(DeviceText, MemoryRangeFromADescriptorsData)
{
    // The end address is inclusive: 0xF7C00000 to 0xF7C1FFFF is 0x20000 bytes, or 128 KiB.
    // Addresses are padded to eight hex digits and grow to nine above 4 GiB. The short block is
    // filled with 0xFF, so its empty result cannot be put down to a zero range.
    struct Case {
        const char* what;
        std::vector<BYTE> data;
        const char* expected;
    } cases[] = {
        { "a 128 KiB window", MemoryDescriptor(0xF7C00000, 0xF7C1FFFF), "0xF7C00000-0xF7C1FFFF" },
        { "above 4 GiB", MemoryDescriptor(0x1F0000000ULL, 0x1F00FFFFFULL), "0x1F0000000-0x1F00FFFFF" },
        { "low memory", MemoryDescriptor(0xA0000, 0xBFFFF), "0x000A0000-0x000BFFFF" },
        { "nothing allocated", MemoryDescriptor(0, 0), "" },
        { "end before start", MemoryDescriptor(0xF7C20000, 0xF7C1FFFF), "" },
        { "shorter than the header", std::vector<BYTE>(sizeof(MEM_DES) - 1, 0xFF), "" },
        { "no data", std::vector<BYTE>(), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty vector's data() may or may not be null, so the null pointer with size 0 is
        // passed explicitly.
        EXPECT_EQ(c.expected, MemoryRangeText(c.data.empty() ? nullptr : c.data.data(), c.data.size()));
    }
}

TEST(DeviceText, ImagePathInEveryStoredForm)
{
    char systemRoot[MAX_PATH] = {};
    // The call returns 0 when the variable is missing; the %SystemRoot% row would then be built on
    // an empty folder, so the test stops here.
    ASSERT_NE(0u, GetEnvironmentVariableA("SystemRoot", systemRoot, MAX_PATH));
    const std::string windows = "D:\\Win";
    struct Case {
        const char* stored;
        std::string expected;
    } cases[] = {
        { "\\SystemRoot\\System32\\drivers\\kr220.sys", windows + "\\System32\\drivers\\kr220.sys" },
        { "\\SYSTEMROOT\\system32\\DRIVERS\\kr220.sys", windows + "\\system32\\DRIVERS\\kr220.sys" },
        { "System32\\drivers\\kr220.sys", windows + "\\System32\\drivers\\kr220.sys" },
        { "kr220.sys", windows + "\\kr220.sys" },
        { "\\??\\E:\\Vendor\\kr220.sys", "E:\\Vendor\\kr220.sys" },
        { "%SystemRoot%\\System32\\drivers\\kr220.sys", std::string(systemRoot) + "\\System32\\drivers\\kr220.sys" },
        { "E:\\Vendor\\kr220.sys", "E:\\Vendor\\kr220.sys" },
        { "\\Device\\HarddiskVolume2\\kr220.sys", "\\Device\\HarddiskVolume2\\kr220.sys" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FullImagePath(c.stored, windows)) << c.stored;
}

TEST(DeviceText, ALongPathLosesFoldersInItsMiddleNotItsFileName)
{
    const size_t ROOM = 51;
    const std::string LONG_NAME(60, 'n');
    // The 74-character path keeps its drive and as many trailing folders as fit: from "Drivers" on
    // it takes 47 characters, and "Example Networks\" would make 64. When the name alone is too
    // long, 3 dots, 44 letters and ".sys" fill exactly 51.
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        { "C:\\Windows\\System32\\drivers\\kr220.sys", "C:\\Windows\\System32\\drivers\\kr220.sys" },
        { "C:\\Program Files\\Example Networks\\Drivers\\Gigabit Family\\x64\\kr220test.sys",
          "C:\\...\\Drivers\\Gigabit Family\\x64\\kr220test.sys" },
        { "C:\\A\\" + std::string(40, 'f') + "\\kr220.sys", "C:\\...\\kr220.sys" },
        // Not even the file name fits: its end stays.
        { "C:\\drivers\\" + LONG_NAME + ".sys", "..." + std::string(44, 'n') + ".sys" },
        { LONG_NAME, "..." + std::string(48, 'n') },
    };
    for (const Case& c : cases) {
        std::string shortened = ShortenPath(c.path, ROOM);
        EXPECT_EQ(c.expected, shortened) << c.path;
        EXPECT_LE(shortened.size(), ROOM) << c.path;
    }
}

TEST(DeviceText, DriverLineAndFileVersion)
{
    // The comma appears only when both parts are present.
    EXPECT_EQ("Example Networks, 6-12-2021", DriverLineText("Example Networks", "6-12-2021"));
    EXPECT_EQ("Example Networks", DriverLineText("Example Networks", ""));
    EXPECT_EQ("6-12-2021", DriverLineText("", "6-12-2021"));
    EXPECT_EQ("", DriverLineText("", ""));

    VS_FIXEDFILEINFO fixed = {};
    // MAKELONG takes the low word first, so this holds 6 in the high word and 1 in the low one,
    // read as "6.1". The next line gives "7.42" the same way. Four different numbers make any
    // swapped word show.
    fixed.dwFileVersionMS = MAKELONG(1, 6);
    fixed.dwFileVersionLS = MAKELONG(42, 7);
    EXPECT_EQ("6.1.7.42", FileVersionText(fixed));
}
