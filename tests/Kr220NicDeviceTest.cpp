// KR220NIC.DLL's driver and hardware facts of an adapter, from a network
// device declared in the test prefix's registry for one of this machine's
// adapters (Wine's device library lists such a device with its service,
// driver key and location text). The plug-in asks the system once per load,
// so each case loads it afresh. The configuration manager of this Wine
// cannot tell memory ranges: reaching that step must leave the process
// alive and the field "Not available".
#include "ChildProcess.h"
#include "DialogProbe.h"
#include "DeclaredDevice.h"
#include "DialogFixture.h"
#include "ImportHook.h"
#include "Kr220NicLoader.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <functional>
#include <map>
#include <memory>

namespace {

const char NOT_AVAILABLE[] = "Not available";
const int FIRST_DEVICE_ITEM = 4;   // bus/slot/function .. driver line: items 4 to 10

// The General page's device lines of one adapter, by summary item.
struct DeviceLines {
    std::string busSlotFunc;    // 4
    std::string memoryAddress;  // 5
    std::string imagePath;      // 6
    std::string version;        // 7
    std::string lastModified;   // 8
    std::string driverLine;     // 10 (9 is the host's notice)

    bool operator==(const DeviceLines& other) const
    {
        return busSlotFunc == other.busSlotFunc && memoryAddress == other.memoryAddress &&
               imagePath == other.imagePath && version == other.version && lastModified == other.lastModified &&
               driverLine == other.driverLine;
    }
};

std::ostream& operator<<(std::ostream& out, const DeviceLines& lines)
{
    return out << "{ bus \"" << lines.busSlotFunc << "\", memory \"" << lines.memoryAddress << "\", path \""
               << lines.imagePath << "\", version \"" << lines.version << "\", modified \"" << lines.lastModified
               << "\", line \"" << lines.driverLine << "\" }";
}

const DeviceLines NO_DEVICE = { NOT_AVAILABLE, NOT_AVAILABLE, NOT_AVAILABLE, NOT_AVAILABLE, NOT_AVAILABLE, "" };

std::string WindowsFolder()
{
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, MAX_PATH);
    return folder;
}

std::string SystemFolder()
{
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, MAX_PATH);
    return folder;
}

// The driver file's path as the plug-in builds it from the usual stored form.
std::string DriverPathShown()
{
    return WindowsFolder() + "\\System32\\drivers\\kr220test.sys";
}

// A file time of the test's choosing, and how the user's locale shows it.
const SYSTEMTIME FILE_TIME = { 2021, 6, 6, 12, 13, 4, 0, 0 };   // 12 June 2021, 13:04 UTC

std::string FileTimeShown()
{
    SYSTEMTIME local;
    SystemTimeToTzSpecificLocalTime(nullptr, &FILE_TIME, &local);
    char date[80] = {};
    char time[80] = {};
    GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, sizeof date);
    GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, time, sizeof time);
    return std::string(date) + " " + time;
}

// The service manager handles a loaded plug-in holds open, counted through
// its own imports: this Wine's service handles are no kernel handles, so the
// process's handle count cannot see them.
long g_serviceHandlesOpen = 0;
decltype(&OpenSCManagerA) g_openManager = nullptr;
decltype(&OpenServiceA) g_openService = nullptr;
decltype(&CloseServiceHandle) g_closeServiceHandle = nullptr;

SC_HANDLE WINAPI CountedOpenManager(LPCSTR machine, LPCSTR database, DWORD access)
{
    SC_HANDLE opened = g_openManager(machine, database, access);
    g_serviceHandlesOpen += opened ? 1 : 0;
    return opened;
}

SC_HANDLE WINAPI CountedOpenService(SC_HANDLE manager, LPCSTR name, DWORD access)
{
    SC_HANDLE opened = g_openService(manager, name, access);
    g_serviceHandlesOpen += opened ? 1 : 0;
    return opened;
}

BOOL WINAPI CountedCloseServiceHandle(SC_HANDLE handle)
{
    BOOL closed = g_closeServiceHandle(handle);
    g_serviceHandlesOpen -= closed ? 1 : 0;
    return closed;
}

// Counts from zero the handles the plug-in opens from now on.
bool CountServiceHandlesOf(HMODULE plugin)
{
    g_serviceHandlesOpen = 0;
    g_openManager = RedirectImport(plugin, "OpenSCManagerA", &CountedOpenManager);
    g_openService = RedirectImport(plugin, "OpenServiceA", &CountedOpenService);
    g_closeServiceHandle = RedirectImport(plugin, "CloseServiceHandle", &CountedCloseServiceHandle);
    return g_openManager && g_openService && g_closeServiceHandle;
}

class DeclaredDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each load must be the plug-in's first, so that it asks the system anew.
        ASSERT_EQ(nullptr, GetModuleHandleA(PluginPath().c_str()));
        m_guid = SomeAdapterGuid();
        ASSERT_FALSE(m_guid.empty()) << "IP Helper names no adapter";
        Declare();
    }
    void TearDown() override { m_device.reset(); }

    // The device as it is declared before a test changes it.
    void Declare()
    {
        m_device.reset();
        m_device = std::make_unique<DeclaredNetworkDevice>(m_guid);
        ASSERT_TRUE(m_device->SetDriverFileTime(FILE_TIME));
    }

    // The device lines of every adapter, by GUID, from a fresh load of the
    // plug-in; loaded is called between its load and the first question.
    std::map<std::string, DeviceLines> LinesOfEveryAdapter(const std::function<void(HMODULE)>& loaded = nullptr)
    {
        std::map<std::string, DeviceLines> lines;
        LoadedNicPlugin plugin;
        EXPECT_TRUE(plugin.Load());
        if (!plugin.module)
            return lines;
        if (loaded)
            loaded(plugin.module);
        for (int index = 0; index < plugin.CardCount(); ++index) {
            EXPECT_EQ(0, plugin.SelectCard(index));
            EXPECT_NE(0, plugin.CardSummaryName(10)) << "adapter " << index;
            lines[plugin.Summary(0)] = { plugin.Summary(4), plugin.Summary(5), plugin.Summary(6),
                                         plugin.Summary(7), plugin.Summary(8), plugin.Summary(10) };
        }
        plugin.UnSelectCard();
        plugin.Unload();
        return lines;
    }

    DeviceLines LinesOfTheDevicesAdapter()
    {
        std::map<std::string, DeviceLines> lines = LinesOfEveryAdapter();
        EXPECT_EQ(1u, lines.count(m_guid)) << "the plug-in does not list " << m_guid;
        return lines[m_guid];
    }

    // What the declared device shows when nothing is changed.
    DeviceLines Declared() const
    {
        return { "3/0/0", NOT_AVAILABLE, DriverPathShown(), DeclaredNetworkDevice::FILE_VERSION, FileTimeShown(),
                 "Example Networks, 6-12-2021" };
    }

    // One change to the declared device, and what it does to the lines.
    struct Case {
        const char* what;
        std::function<void(DeclaredNetworkDevice&)> change;
        std::function<void(DeviceLines&)> expect;
    };
    // Declares the device afresh, changes it, and compares the adapter's
    // lines with the declared ones as the case expects them changed.
    void Check(const Case& c)
    {
        SCOPED_TRACE(c.what);
        Declare();
        c.change(*m_device);
        DeviceLines expected = Declared();
        c.expect(expected);
        EXPECT_EQ(expected, LinesOfTheDevicesAdapter());
    }

    std::string m_guid;
    std::unique_ptr<DeclaredNetworkDevice> m_device;
};

} // namespace

TEST_F(DeclaredDeviceTest, TheAdapterOfTheDeviceShowsItsDriverAndItsPlaceOnTheBus)
{
    // The memory range step is reached too, on a configuration manager that
    // cannot tell: the field says so and the process lives on.
    EXPECT_EQ(Declared(), LinesOfTheDevicesAdapter());
    // The time shown is the file's own, not today's.
    EXPECT_NE(std::string::npos, FileTimeShown().find("2021"));
}

TEST_F(DeclaredDeviceTest, TheDevicesIdNamesItsAdapterInEitherLetterCase)
{
    std::string lower = m_guid;
    std::string upper = m_guid;
    for (char& letter : lower)
        letter = static_cast<char>(tolower(static_cast<unsigned char>(letter)));
    for (char& letter : upper)
        letter = static_cast<char>(toupper(static_cast<unsigned char>(letter)));
    ASSERT_NE(lower, upper) << m_guid << " has no letters";
    const Case cases[] = {
        { "in lower case", [&](DeclaredNetworkDevice& device) { device.DriverKey().SetString("NetCfgInstanceId", lower); },
          [](DeviceLines&) {} },
        { "in upper case", [&](DeclaredNetworkDevice& device) { device.DriverKey().SetString("NetCfgInstanceId", upper); },
          [](DeviceLines&) {} },
    };
    for (const Case& c : cases)
        Check(c);
}

TEST_F(DeclaredDeviceTest, AdaptersWithoutADeviceShowWhatTheyShowedBefore)
{
    std::map<std::string, DeviceLines> lines = LinesOfEveryAdapter();
    ASSERT_EQ(1u, lines.count(m_guid));
    for (const auto& [guid, adapterLines] : lines) {
        if (guid != m_guid) {
            EXPECT_EQ(NO_DEVICE, adapterLines) << guid;
        }
    }
    m_device.reset();
    EXPECT_EQ(NO_DEVICE, LinesOfEveryAdapter()[m_guid]) << "after the device went";
}

TEST_F(DeclaredDeviceTest, EveryStoredFormOfTheImagePathLeadsToTheFile)
{
    const std::string file = SystemFolder() + "\\drivers\\kr220test.sys";
    struct Case {
        std::string stored;
        std::string shown;
    } cases[] = {
        { "\\SystemRoot\\System32\\drivers\\kr220test.sys", DriverPathShown() },
        { "System32\\drivers\\kr220test.sys", DriverPathShown() },
        { "%SystemRoot%\\System32\\drivers\\kr220test.sys", DriverPathShown() },
        { "\\??\\" + file, file },
        { file, file },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(m_device->SetImagePath(c.stored));
        DeviceLines expected = Declared();
        expected.imagePath = c.shown;
        EXPECT_EQ(expected, LinesOfTheDevicesAdapter());
    }
}

TEST_F(DeclaredDeviceTest, ReadingTheFactsOfADeviceWhoseServiceIsMissingLeavesNoHandleOpen)
{
    m_device->DeviceKey().SetString("Service", "kr220nosuchservice");
    // The first load opens what stays open for the process's life.
    EXPECT_EQ(NOT_AVAILABLE, LinesOfTheDevicesAdapter().imagePath);
    const long before = OpenHandleCount();
    const int READS = 5;
    for (int read = 0; read < READS; ++read) {
        bool counting = false;
        std::map<std::string, DeviceLines> lines =
            LinesOfEveryAdapter([&](HMODULE plugin) { counting = CountServiceHandlesOf(plugin); });
        ASSERT_TRUE(counting) << "the plug-in does not import the service manager's calls";
        EXPECT_EQ(NOT_AVAILABLE, lines[m_guid].imagePath);
        EXPECT_EQ(0, g_serviceHandlesOpen) << "service manager handles left open by read " << read;
    }
    EXPECT_EQ(before, OpenHandleCount()) << "after " << READS << " reads of the facts";
}

TEST_F(DeclaredDeviceTest, ALongImagePathKeepsItsFileName)
{
    ASSERT_TRUE(m_device->SetImagePath(
        "\\??\\C:\\Program Files\\Example Networks\\Drivers\\Gigabit Family\\x64\\kr220test.sys"));
    DeviceLines lines = LinesOfTheDevicesAdapter();
    EXPECT_EQ("C:\\...\\Drivers\\Gigabit Family\\x64\\kr220test.sys", lines.imagePath);
    // No such file: the driver key's version, and no time.
    EXPECT_EQ(DeclaredNetworkDevice::DRIVER_VERSION, lines.version);
    EXPECT_EQ(NOT_AVAILABLE, lines.lastModified);
}

TEST_F(DeclaredDeviceTest, WhatTheDriverFileCannotTellComesFromTheDriverKeyOrIsNotAvailable)
{
    const Case cases[] = {
        { "no driver file",
          [](DeclaredNetworkDevice& device) { ASSERT_TRUE(device.RemoveDriverFile()); },
          [](DeviceLines& lines) {
              lines.version = DeclaredNetworkDevice::DRIVER_VERSION;
              lines.lastModified = NOT_AVAILABLE;
          } },
        { "a file without a version resource",
          [](DeclaredNetworkDevice& device) {
              ASSERT_TRUE(device.WriteDriverFile("not a driver"));
              ASSERT_TRUE(device.SetDriverFileTime(FILE_TIME));
          },
          [](DeviceLines& lines) { lines.version = DeclaredNetworkDevice::DRIVER_VERSION; } },
        { "neither a file nor a driver version",
          [](DeclaredNetworkDevice& device) {
              ASSERT_TRUE(device.RemoveDriverFile());
              device.DriverKey().DeleteValue("DriverVersion");
          },
          [](DeviceLines& lines) {
              lines.version = NOT_AVAILABLE;
              lines.lastModified = NOT_AVAILABLE;
          } },
    };
    for (const Case& c : cases)
        Check(c);
}

TEST_F(DeclaredDeviceTest, HostileValuesShowNothingFalse)
{
    const std::string longText(5000, 'E');
    const std::string guid = m_guid;
    const Case cases[] = {
        { "the adapter's GUID as a number",
          [](DeclaredNetworkDevice& device) { device.DriverKey().SetDword("NetCfgInstanceId", 7); },
          [](DeviceLines& lines) { lines = NO_DEVICE; } },
        { "the adapter's GUID with more after it",
          [&](DeclaredNetworkDevice& device) {
              device.DriverKey().SetString("NetCfgInstanceId", guid + longText);
          },
          [](DeviceLines& lines) { lines = NO_DEVICE; } },
        { "the adapter's GUID without its terminating NUL",
          [&](DeclaredNetworkDevice& device) {
              device.DriverKey().SetRawString("NetCfgInstanceId", guid);
          },
          [](DeviceLines&) {} },
        { "a service that does not exist",
          [](DeclaredNetworkDevice& device) {
              device.DeviceKey().SetString("Service", "kr220nosuchservice");
          },
          [](DeviceLines& lines) {
              lines.imagePath = NOT_AVAILABLE;
              lines.version = DeclaredNetworkDevice::DRIVER_VERSION;
              lines.lastModified = NOT_AVAILABLE;
          } },
        { "the service name as a number",
          [](DeclaredNetworkDevice& device) { device.DeviceKey().SetDword("Service", 1); },
          [](DeviceLines& lines) {
              lines.imagePath = NOT_AVAILABLE;
              lines.version = DeclaredNetworkDevice::DRIVER_VERSION;
              lines.lastModified = NOT_AVAILABLE;
          } },
        { "the location as bytes",
          [](DeclaredNetworkDevice& device) {
              device.DeviceKey().SetString("LocationInformation", DeclaredNetworkDevice::LOCATION, REG_BINARY);
          },
          [](DeviceLines& lines) { lines.busSlotFunc = NOT_AVAILABLE; } },
        { "the location without its terminating NUL",
          [](DeclaredNetworkDevice& device) {
              device.DeviceKey().SetRawString("LocationInformation", DeclaredNetworkDevice::LOCATION);
          },
          [](DeviceLines&) {} },
        { "an overlong location",
          [&](DeclaredNetworkDevice& device) {
              device.DeviceKey().SetString("LocationInformation", longText);
          },
          [&](DeviceLines& lines) { lines.busSlotFunc = longText.substr(0, NIC_TEXT_SIZE - 1); } },
        { "an overlong provider and a date as a number",
          [&](DeclaredNetworkDevice& device) {
              device.DriverKey().SetString("ProviderName", longText);
              device.DriverKey().SetDword("DriverDate", 20210612);
          },
          [&](DeviceLines& lines) { lines.driverLine = longText.substr(0, NIC_TEXT_SIZE - 1); } },
        { "neither provider nor date",
          [](DeclaredNetworkDevice& device) {
              device.DriverKey().DeleteValue("ProviderName");
              device.DriverKey().DeleteValue("DriverDate");
          },
          [](DeviceLines& lines) { lines.driverLine = ""; } },
        { "the driver version as bytes, and no driver file",
          [](DeclaredNetworkDevice& device) {
              ASSERT_TRUE(device.RemoveDriverFile());
              device.DriverKey().SetString("DriverVersion", "6.1.2.3", REG_BINARY);
          },
          [](DeviceLines& lines) {
              lines.version = NOT_AVAILABLE;
              lines.lastModified = NOT_AVAILABLE;
          } },
    };
    for (const Case& c : cases)
        Check(c);
}

// ---- What the user sees: the General page and the console program ----

namespace {

class DeclaredDeviceDialogTest : public DialogFixture {
protected:
    void SetUp() override
    {
        m_guid = SomeAdapterGuid();
        ASSERT_FALSE(m_guid.empty());
        m_device = std::make_unique<DeclaredNetworkDevice>(m_guid);
        ASSERT_TRUE(m_device->SetDriverFileTime(FILE_TIME));
        SetNicDlls(TestFolder() + PLUGIN_FILE);
    }
    void TearDown() override { m_device.reset(); }

    std::string m_guid;
    std::unique_ptr<DeclaredNetworkDevice> m_device;
};

std::string Field(CDiagDialog& dialog, int id)
{
    return WindowText(GetDlgItem(Probe(dialog).GeneralPage().m_hWnd, id));
}

} // namespace

TEST_F(DeclaredDeviceDialogTest, TheGeneralPageShowsTheDevicesFacts)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND list = CardList(dialog);
        int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        bool found = false;
        for (int index = 0; index < count && !found; ++index) {
            ClickListItem(list, index);
            found = Field(dialog, IDC_INSTANCE_ID) == m_guid;
        }
        ASSERT_TRUE(found) << "no adapter " << m_guid << " in the list";
        EXPECT_EQ(DriverPathShown(), Field(dialog, IDC_IMAGE_PATH));
        EXPECT_EQ(DeclaredNetworkDevice::FILE_VERSION, Field(dialog, IDC_DRIVER_VERSION));
        EXPECT_EQ(FileTimeShown(), Field(dialog, IDC_LAST_MODIFIED));
        EXPECT_EQ("Example Networks, 6-12-2021", Field(dialog, IDC_COPYRIGHT));
        EXPECT_EQ("3/0/0", Field(dialog, IDC_BUS_SLOT_FUNC));
        EXPECT_EQ(NOT_AVAILABLE, Field(dialog, IDC_MEMORY_ADDRESS));
        EXPECT_EQ("", Field(dialog, IDC_NOTICE));
        // A path wider than its field loses folders in its middle on screen, as Windows shows paths.
        HWND path = GetDlgItem(Probe(dialog).GeneralPage().m_hWnd, IDC_IMAGE_PATH);
        EXPECT_EQ(static_cast<LONG>(SS_PATHELLIPSIS), GetWindowLongA(path, GWL_STYLE) & SS_ELLIPSISMASK);
    });
}

TEST_F(DeclaredDeviceDialogTest, TheConsoleListsTheSameFactsWithTheBusPositionAsNumbers)
{
    ScratchRegistryKey programKey("SOFTWARE\\kr220dia");
    programKey.SetString("nicdlls", TestFolder() + PLUGIN_FILE);
    ChildProcess list(DistFolder() + "kr220diag.exe", "list --json", ChildOptions { true, false });
    ASSERT_TRUE(list.Started());
    ASSERT_EQ(0u, list.WaitForExit(60000)) << list.Errors();
    nlohmann::json document = nlohmann::json::parse(list.Output());
    const nlohmann::json* facts = nullptr;
    for (const nlohmann::json& adapter : document["adapters"]) {
        if (adapter["facts"]["instanceId"] == m_guid)
            facts = &adapter["facts"];
    }
    ASSERT_NE(nullptr, facts) << list.Output();
    EXPECT_EQ(DriverPathShown(), (*facts)["imagePath"]);
    EXPECT_EQ(DeclaredNetworkDevice::FILE_VERSION, (*facts)["driverVersion"]);
    EXPECT_EQ(FileTimeShown(), (*facts)["lastModified"]);
    EXPECT_EQ("Example Networks, 6-12-2021", (*facts)["copyright"]);
    EXPECT_EQ("3/0/0", (*facts)["busSlotFunc"]);
    EXPECT_EQ(3, (*facts)["bus"]);
    EXPECT_EQ(0, (*facts)["device"]);
    EXPECT_EQ(0, (*facts)["function"]);
    EXPECT_EQ(NOT_AVAILABLE, (*facts)["memoryAddress"]);
}
