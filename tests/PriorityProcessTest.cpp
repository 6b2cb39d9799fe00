// The program in its own process: a rule added through the page reaches the
// registry and the driver, and the parameter keys and value types follow the
// platform family that Wine reports to the program file.
#include "ChildProcess.h"
#include "CosFixture.h"
#include "resource.h"
#include <algorithm>

namespace {

// Each of these prefixes ends in a backslash, so a test appends a subkey name such as "9901"
// directly.
const char NET_CLASS[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\";
const char WIN9X_NET_CLASS[] = "SYSTEM\\CurrentControlSet\\Services\\Class\\Net\\";
const char SERVICES[] = "SYSTEM\\CurrentControlSet\\Services\\";

// The tree goes first because RegDeleteKeyA alone does not remove a key that still has subkeys.
// Both results are ignored, so a path that was never created does no harm.
void DeleteKeyTree(HKEY root, const std::string& path)
{
    RegDeleteTreeA(root, path.c_str());
    RegDeleteKeyA(root, path.c_str());
}

// A copy of the program under its own name, in its own folder with the
// simulated plug-in and the stand-in driver library; with a Wine version of
// its own when one is given.
class ProgramCopy {
public:
    // The one name keys everything that belongs to a copy: "kr220nt4" gives the folder kr220nt4,
    // the program file kr220nt4.exe in it, the settings key SOFTWARE\kr220nt4 and the AppDefaults
    // key for kr220nt4.exe. Two copies with different names therefore do not share settings.
    ProgramCopy(const std::string& name, const char* wineVersion) : m_name(name), m_settings("SOFTWARE\\" + name)
    {
        m_folder = TestFolder() + name + "\\";
        CreateDirectoryA(m_folder.c_str(), nullptr);
        CopyFileA((DistFolder() + "kr220dia.exe").c_str(), Program().c_str(), FALSE);
        for (const char* file : { "SIMNIC.DLL", "kr220ctl.dll" })
            CopyFileA((DistFolder() + file).c_str(), (m_folder + file).c_str(), FALSE);
        m_settings.SetString("nicdlls", "SIMNIC.DLL");
        // Wine takes the version from this key when the process starts, so it has to be written
        // before the copy is run. With a null version no key is made and the copy runs under the
        // default of the Wine prefix.
        if (wineVersion) {
            HKEY key;
            if (RegCreateKeyExA(HKEY_CURRENT_USER, AppDefaults().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr) == ERROR_SUCCESS) {
                // The size counts the terminating null, as REG_SZ data should: "win98" is stored
                // as 6 bytes.
                RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(wineVersion),
                               static_cast<DWORD>(strlen(wineVersion) + 1));
                RegCloseKey(key);
            }
        }
    }
    // The files go before the folder because RemoveDirectoryA removes an empty folder only. A
    // running program file cannot be deleted, so declare the copy before the ChildProcess made
    // from it: locals are destroyed in reverse order.
    ~ProgramCopy()
    {
        DeleteKeyTree(HKEY_CURRENT_USER, AppDefaults());
        for (const char* file : { "SIMNIC.DLL", "kr220ctl.dll" })
            DeleteFileA((m_folder + file).c_str());
        DeleteFileA(Program().c_str());
        RemoveDirectoryA(m_folder.c_str());
    }
    std::string Program() const { return m_folder + m_name + ".exe"; }

private:
    // Wine looks up these settings by the bare file name of the program, without its folder, so
    // the file name has to differ between versions.
    std::string AppDefaults() const { return "Software\\Wine\\AppDefaults\\" + m_name + ".exe"; }

    std::string m_name;
    std::string m_folder;
    ScratchRegistryKey m_settings;
};

// Waits for a visible dialog of the process with this caption; null on time-out.
HWND WaitForCaption(const ChildProcess& process, const std::string& caption)
{
    // 300 tries with a pause of 100 ms wait at least 30 seconds before giving up. A dialog that is
    // already there is returned without a pause.
    for (int tries = 0; tries < 300; ++tries) {
        for (HWND dialog : process.VisibleWindows(DIALOG_CLASS)) {
            if (WindowText(dialog) == caption)
                return dialog;
        }
        Sleep(100);
    }
    return nullptr;
}

// The constructor writes the scenario with its single adapter and the ShowPriority setting, so
// both are in place before a test body starts the program.
class PriorityProcessTest : public CosFixture {
protected:
    PriorityProcessTest() : m_scenario("SIMNIC", "adapter=First\n")
    {
        m_cosKey.SetDword("ShowPriority", 1);
    }
    SimScenarioFile m_scenario;
};

} // namespace

TEST_F(PriorityProcessTest, ARuleAddedOnThePageReachesTheRegistryAndTheDriver)
{
    ProgramCopy copy("kr220rules", nullptr);
    ChildProcess program(copy.Program());
    ASSERT_TRUE(program.Started()) << "CreateProcess failed with error " << GetLastError();
    HWND dialog = WaitForCaption(program, "Tavrolin Information and Diagnostics");
    ASSERT_NE(nullptr, dialog);

    // The sheet is itself a dialog inside the main dialog, hence the search by the system's dialog
    // class, #32770, among the children.
    HWND sheet = FindWindowExA(dialog, nullptr, "#32770", nullptr);
    ASSERT_NE(nullptr, sheet);
    // The index counts from 0, so this selects the third page. It has to come before the search
    // for the page, because a property sheet normally creates a page's window when it is first
    // selected.
    SendMessageA(sheet, PSM_SETCURSEL, 2, 0);
    HWND page = FindWindowExA(sheet, nullptr, "#32770", "Priorities");
    ASSERT_NE(nullptr, page);
    // Posted, not sent: a sent click returns when its handler does, which for a modal dialog is
    // after it closes, and the test could then never fill it in.
    PostMessageA(GetDlgItem(page, IDC_COS_NEW), BM_CLICK, 0, 0);

    HWND rule = WaitForCaption(program, "Application Information");
    ASSERT_NE(nullptr, rule);
    // The system copies the text of WM_SETTEXT into the other process, so a pointer of this
    // process is fine here.
    SendMessageA(GetDlgItem(rule, IDC_APP_NAME), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Game"));
    SendMessageA(GetDlgItem(rule, IDC_PROTO_TCP), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(GetDlgItem(rule, IDC_RANGE_START), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("600"));
    SendMessageA(GetDlgItem(rule, IDC_RANGE_END), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("610"));
    SendMessageA(GetDlgItem(rule, IDC_PRIORITY), CB_SETCURSEL, 5, 0);
    PostMessageA(GetDlgItem(rule, IDOK), BM_CLICK, 0, 0);
    // The posted OK is handled at some later moment, so the test gives the dialog about 10 seconds
    // to go away before it reads the list.
    for (int tries = 0; tries < 100 && IsWindow(rule); ++tries)
        Sleep(100);
    EXPECT_FALSE(IsWindow(rule));

    // The cells of a row are separated by tabs. The closing 5 comes from selecting index 5 in the
    // priority box.
    std::vector<std::string> rows = ListBoxItems(GetDlgItem(page, IDC_COS_LIST));
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "Game\tX\tTCP\t600\t610\t5"));

    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    // Waiting for the exit also orders the checks: what follows reads the registry and the driver
    // log after the program has finished with them.
    EXPECT_EQ(0u, program.WaitForExit(30000));

    // Adding one rule stores three subkeys, since the two built-in rules are written along with
    // it.
    std::vector<std::string> stored = ReadSubkeys(COS_KEY_PATH);
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ((std::vector<std::string> { "ALL-UDP", "Game", "NETBIOS" }), stored);
    // The same number is stored in two forms: as a DWORD in the rule's own subkey and, on this
    // platform, as text among the driver parameters.
    EXPECT_EQ((RegValue { REG_DWORD, "600" }), ReadValues(std::string(COS_KEY_PATH) + "\\Game")["RangeStart"]);
    EXPECT_EQ((RegValue { REG_SZ, "600" }), ReadValues(COS_KEY_PATH)["COSTCPStart00"]);
    // The driver is switched off while its table is replaced. The table has one entry although
    // three rules are stored, because the built-in rules start switched off.
    EXPECT_EQ((std::vector<std::string> { "SET_ENABLED 0: accepted", "SET_TABLE 1 entries {TCP 600-610 priority 5}: accepted",
                                          "SET_ENABLED 1: accepted" }),
              DriverLogLines());
    // An entry reads protocol, start, end, priority, with TCP as 1.
    EXPECT_EQ((std::vector<std::string> { "1 600 610 5", "end" }), DriverTable());
    EXPECT_EQ(1, DriverEnabled());
}

TEST_F(PriorityProcessTest, EachPlatformFamilyFindsItsAdapterKeysAndWritesItsValueType)
{
    struct Family {
        const char* program;
        const char* wineVersion;
        DWORD type;
        std::vector<std::string> adapterKeys;    // created, with what they need to match or not
        std::vector<std::string> receivers;      // besides the CoS key
        std::vector<std::string> others;
    };
    const std::string services = SERVICES, win9x = WIN9X_NET_CLASS, net = NET_CLASS;
    // On NT 4 the service name decides: the lower-case names with a digit after them receive the
    // values, while the bare name and the one with a capital Z do not. In the other families
    // InfSection decides.
    Family families[] = {
        { "kr220nt4", "nt40", REG_DWORD,
          { services + "zrl58xx", services + "zrl58xx1", services + "zrl58xx2", services + "Zrl58xx3" },
          { services + "zrl58xx1\\Parameters", services + "zrl58xx2\\Parameters" },
          { services + "zrl58xx\\Parameters", services + "Zrl58xx3\\Parameters" } },
        { "kr220w98", "win98", REG_SZ,
          { win9x + "9901", win9x + "9902", win9x + "9903" },
          { win9x + "9901", win9x + "9903" },
          { win9x + "9902" } },
        { "kr220w2k", "win2k", REG_SZ,
          { net + "9901", net + "9902", net + "9903" },
          { net + "9901", net + "9903" },
          { net + "9902" } },
        // Told 10.0, as the program's manifest names Windows 10 and 11.
        { "kr220w10", "win10", REG_SZ,
          { net + "9901", net + "9902", net + "9903" },
          { net + "9901", net + "9903" },
          { net + "9902" } },
    };
    for (const Family& family : families) {
        SCOPED_TRACE(family.program);
        // Removes what the previous family's run logged, so the checks see this round alone.
        DeleteFileA(m_logFile.c_str());
        StoreRule("ALL-UDP", 1, COS_PROTO_UDP, 0, 65535, 0);
        // This rule covers TCP and UDP, but ALL-UDP already takes all UDP ports. The results below
        // therefore hold 600-610 for TCP alone.
        StoreRule("G", 1, COS_PROTO_TCP | COS_PROTO_UDP, 600, 610, 5);
        for (const std::string& key : family.adapterKeys) {
            // REG_DWORD marks the NT 4 row, whose keys need a Parameters subkey. Elsewhere the
            // last digit picks the section: 9901 gets ZRL58XX, 9902 gets OTHER and 9903 gets
            // ZRL58XX.ndi, so 9901 and 9903 should match.
            if (family.type == REG_DWORD)
                SetDwordAt(key + "\\Parameters", "Marker", 1);
            else
                SetStringAt(key, "InfSection", key.back() == '2' ? "OTHER" : key.back() == '1' ? "ZRL58XX" : "ZRL58XX.ndi");
        }
        // No rule covers IPX, so the expected map has no such value, and the comparison fails
        // unless the run removes this one.
        for (const std::string& key : family.receivers)
            SetStringAt(key, "COSIPXStart00", "stale");

        {
            // The inner block ends the process and removes its copy before the registry is checked
            // and the next family starts.
            ProgramCopy copy(family.program, family.wineVersion);
            ChildProcess program(copy.Program());
            ASSERT_TRUE(program.Started()) << "CreateProcess failed with error " << GetLastError();
            HWND dialog = WaitForCaption(program, "Tavrolin Information and Diagnostics");
            ASSERT_NE(nullptr, dialog);
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            EXPECT_EQ(0u, program.WaitForExit(30000));
        }

        // Builds an expected value in the family's registry type; the number is compared as text
        // in either case.
        auto value = [&](int n) { return RegValue { family.type, std::to_string(n) }; };
        std::map<std::string, RegValue> expected = {
            { "COSUDPStart00", value(0) }, { "COSUDPEnd00", value(65535) }, { "COSUDPPriority00", value(0) },
            { "COSTCPStart00", value(600) }, { "COSTCPEnd00", value(610) }, { "COSTCPPriority00", value(5) },
            { "COSEnabled", value(1) },
        };
        // The CoS key must receive the same parameters as the matching adapters.
        std::vector<std::string> receivers = { COS_KEY_PATH };
        receivers.insert(receivers.end(), family.receivers.begin(), family.receivers.end());
        for (const std::string& key : receivers)
            EXPECT_EQ(expected, ReadValues(key, "COS")) << key;
        for (const std::string& key : family.others)
            EXPECT_TRUE(ReadValues(key, "COS").empty()) << key;
        EXPECT_EQ((std::vector<std::string> { "2 0 65535 0", "1 600 610 5", "end" }), DriverTable());

        for (const std::string& key : family.adapterKeys)
            DeleteKeyTree(HKEY_LOCAL_MACHINE, key);
    }
}
