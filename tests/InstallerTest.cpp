// The MSI package under the system's own msiexec, in this test's prefix:
// installed into Program Files, the program, the command-line program and the
// Control Panel item work from there; a lower version is replaced with the
// user's settings kept; a removal leaves nothing of the package but keeps the
// user's priority rules.
#include "ChildProcess.h"
#include "PriorityStore.h"
#include "TestSupport.h"
#include <commctrl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <msi.h>
#include <nlohmann/json.hpp>
#include <shlobj.h>

namespace {

// The program's window title; the products' names start with PRODUCT_PREFIX.
const char PRODUCT_NAME[] = "Tavrolin Information and Diagnostics";
const char PRODUCT_PREFIX[] = "Tavrolin ";
const char PUBLISHER[] = "Vexo Networks Inc.";
const char PLUGIN_LIST_KEY[] = "SOFTWARE\\kr220dia";
const char CPLS_KEY[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cpls";
const char* const SHIPPED_FILES[] = { "kr220dia.exe", "kr220dia.cpl", "kr220diag.exe", "KR220NIC.DLL", "kr220ctl.dll" };
const char RULE_NAME[] = "Installer test rule";
// Installs keep the tests past the adapter off, so that no program these
// tests start sends anything past this machine.
const std::string QUIET_NETWORK = " NETWORKTESTS=0";

std::string FullPath(const std::string& path)
{
    char full[MAX_PATH] = "";
    GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return full;
}

std::string Package() { return FullPath(DistFolder() + "..\\" KR220_PACKAGE_NAME); }
std::string OlderPackage() { return TestFolder() + KR220_OLDER_PACKAGE_NAME; }
// The same version built again: another product code.
std::string RebuiltPackage() { return TestFolder() + KR220_REBUILT_PACKAGE_NAME; }

std::string ShellFolder(int csidl)
{
    char folder[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder);
    return folder;
}

std::string InstallFolder() { return ShellFolder(CSIDL_PROGRAM_FILES) + "\\Tavrolin\\"; }

std::string SystemProgram(const char* name)
{
    char folder[MAX_PATH] = "";
    GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\" + name;
}

// msiexec's exit code for the arguments (0 is success).
DWORD Msiexec(const std::string& arguments)
{
    ChildProcess msiexec(SystemProgram("msiexec.exe"), arguments);
    return msiexec.Started() ? msiexec.WaitForExit(180000) : ~0u;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return file ? std::string(std::istreambuf_iterator<char>(file), {}) : std::string("<missing>");
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A string value, or "<absent>".
std::string RegistryString(HKEY root, const char* key, const char* name)
{
    char value[1024] = "";
    DWORD size = sizeof value;
    if (RegGetValueA(root, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return "<absent>";
    return value;
}

// A REG_DWORD value as text, "<absent>" when missing or of another type.
std::string RegistryNumber(HKEY root, const char* key, const char* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueA(root, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return "<absent>";
    return std::to_string(value);
}

// A registry value put aside for a test: absent during it, as it was afterwards.
class PutAside {
public:
    PutAside(HKEY root, const char* key, const char* name) : m_root(root), m_key(key), m_name(name)
    {
        m_had = RegGetValueA(root, key, name, RRF_RT_ANY, &m_type, nullptr, &m_size) == ERROR_SUCCESS;
        if (m_had) {
            m_data.resize(m_size);
            RegGetValueA(root, key, name, RRF_RT_ANY | RRF_NOEXPAND, &m_type, m_data.data(), &m_size);
        }
        RegDeleteKeyValueA(root, key, name);
    }
    ~PutAside()
    {
        if (m_had)
            RegSetKeyValueA(m_root, m_key, m_name, m_type, m_data.data(), m_size);
        else
            RegDeleteKeyValueA(m_root, m_key, m_name);
    }

private:
    HKEY m_root;
    const char* m_key;
    const char* m_name;
    bool m_had = false;
    DWORD m_type = 0;
    DWORD m_size = 0;
    std::vector<BYTE> m_data;
};

// A product of ours as the installer has it registered.
struct InstalledProduct {
    std::string code;
    std::string name;
    std::string version;
    std::string publisher;
    std::string icon;
    std::string location;   // the install folder that Programs and Features shows
};

std::string ProductInfo(const char* code, const char* property)
{
    char value[MAX_PATH] = "";
    DWORD size = MAX_PATH;
    MsiGetProductInfoA(code, property, value, &size);
    return value;
}

std::vector<InstalledProduct> InstalledProducts()
{
    std::vector<InstalledProduct> products;
    char code[39];
    for (DWORD i = 0; MsiEnumProductsA(i, code) == ERROR_SUCCESS; ++i) {
        InstalledProduct product { code, ProductInfo(code, INSTALLPROPERTY_INSTALLEDPRODUCTNAME),
                                   ProductInfo(code, INSTALLPROPERTY_VERSIONSTRING),
                                   ProductInfo(code, INSTALLPROPERTY_PUBLISHER),
                                   ProductInfo(code, INSTALLPROPERTY_PRODUCTICON),
                                   ProductInfo(code, INSTALLPROPERTY_INSTALLLOCATION) };
        if (product.name.rfind(PRODUCT_PREFIX, 0) == 0)
            products.push_back(product);
    }
    return products;
}

// The Start menu shortcuts with the product's name: the machine's Programs
// folder is where a per-machine package puts it (this Wine puts it into the
// user's), so both are looked at. Gives the target of each one found.
std::vector<std::string> ShortcutTargets(const std::string& productName)
{
    std::vector<std::string> targets;
    for (int folder : { CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS }) {
        std::string file = ShellFolder(folder) + "\\" + productName + ".lnk";
        if (!Exists(file))
            continue;
        std::string target = "<unreadable>";
        IShellLinkA* link = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                       reinterpret_cast<void**>(&link)))) {
            IPersistFile* persist = nullptr;
            std::wstring wide(file.begin(), file.end());
            char path[MAX_PATH] = "";
            if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
                SUCCEEDED(persist->Load(wide.c_str(), STGM_READ)) &&
                SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0)))
                target = path;
            if (persist)
                persist->Release();
            link->Release();
        }
        targets.push_back(target);
    }
    return targets;
}

// Runs a console program and gives its exit code and standard output.
std::pair<DWORD, std::string> RunForOutput(const std::string& program, const std::string& arguments)
{
    SECURITY_ATTRIBUTES inherit = { sizeof inherit, nullptr, TRUE };
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0))
        return { ~0u, "" };
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string commandLine = "\"" + program + "\" " + arguments;
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &process);
    CloseHandle(write);
    std::string output;
    DWORD exitCode = ~0u;
    if (started) {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0)
            output.append(buffer, got);
        WaitForSingleObject(process.hProcess, 60000);
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(read);
    return { exitCode, output };
}

// The texts of a list view of another process.
std::vector<std::string> ListViewTexts(HANDLE process, HWND listView)
{
    std::vector<std::string> texts;
    const size_t textOffset = 1024;
    BYTE* remote = static_cast<BYTE*>(VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE));
    if (!remote)
        return texts;
    int count = static_cast<int>(SendMessageA(listView, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LVITEMW item = {};
        item.pszText = reinterpret_cast<LPWSTR>(remote + textOffset);
        item.cchTextMax = 256;
        WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
        SendMessageW(listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote));
        wchar_t text[256] = L"";
        ReadProcessMemory(process, remote + textOffset, text, sizeof text - sizeof(wchar_t), nullptr);
        char narrow[256] = "";
        WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
        texts.push_back(narrow);
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return texts;
}

bool HasListView(HWND window) { return FindWindowExA(window, nullptr, WC_LISTVIEWA, nullptr) != nullptr; }

class InstallerTest : public ::testing::Test {
protected:
    InstallerTest()
    {
        CoInitialize(nullptr);
        RemoveOurProducts();
        DeleteRule();
    }
    ~InstallerTest() override
    {
        RemoveOurProducts();
        DeleteRule();
        CoUninitialize();
    }

    static void RemoveOurProducts()
    {
        for (const InstalledProduct& product : InstalledProducts())
            Msiexec("/x " + product.code + " /qn");
    }

    // A priority rule as the program stores it.
    static void StoreRule()
    {
        std::string key = std::string(COS_KEY_PATH) + "\\" + RULE_NAME;
        DWORD start = 600;
        RegSetKeyValueA(HKEY_LOCAL_MACHINE, key.c_str(), "RangeStart", REG_DWORD, &start, sizeof start);
    }
    static bool RuleKept()
    {
        std::string key = std::string(COS_KEY_PATH) + "\\" + RULE_NAME;
        DWORD start = 0, size = sizeof start;
        return RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), "RangeStart", RRF_RT_REG_DWORD, nullptr, &start, &size) ==
                   ERROR_SUCCESS &&
               start == 600;
    }
    static void DeleteRule()
    {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(COS_KEY_PATH) + "\\" + RULE_NAME).c_str());
    }

    // The installed files are the built ones.
    static void ExpectInstalledFilesAreTheBuiltOnes(const std::string& folder = InstallFolder())
    {
        for (const char* file : SHIPPED_FILES)
            EXPECT_TRUE(FileBytes(folder + file) == FileBytes(DistFolder() + file)) << folder << file;
    }

    // The plug-in list and the Control Panel's list as the tests found them,
    // put back afterwards.
    PutAside m_pluginList { HKEY_LOCAL_MACHINE, PLUGIN_LIST_KEY, "nicdlls" };
    PutAside m_networkTests { HKEY_LOCAL_MACHINE, PLUGIN_LIST_KEY, "NetworkTests" };
    PutAside m_userApplet { HKEY_CURRENT_USER, CPLS_KEY, "kr220dia" };
};

} // namespace

TEST_F(InstallerTest, InstallsTheFilesRegistrationsAndShortcutAndTheProgramsWorkFromThere)
{
    ASSERT_EQ(0u, Msiexec("/i \"" + Package() + "\" /qn" + QUIET_NETWORK));

    ExpectInstalledFilesAreTheBuiltOnes();
    EXPECT_FALSE(Exists(InstallFolder() + "SIMNIC.DLL"));
    EXPECT_EQ("KR220NIC.DLL", RegistryString(HKEY_LOCAL_MACHINE, PLUGIN_LIST_KEY, "nicdlls"));
    EXPECT_EQ(InstallFolder() + "kr220dia.cpl", RegistryString(HKEY_LOCAL_MACHINE, CPLS_KEY, "kr220dia"));

    // Programs and Features: name, publisher, version and icon.
    std::vector<InstalledProduct> products = InstalledProducts();
    ASSERT_EQ(1u, products.size());
    EXPECT_EQ(KR220_PACKAGE_VERSION, products[0].version);
    EXPECT_EQ(PUBLISHER, products[0].publisher);
    EXPECT_TRUE(Exists(products[0].icon)) << products[0].icon;
    EXPECT_EQ(std::vector<std::string> { InstallFolder() + "kr220dia.exe" }, ShortcutTargets(products[0].name));

    // The installed command-line program lists this machine's adapters, and
    // the installed program shows the same ones.
    auto [exitCode, output] = RunForOutput(InstallFolder() + "kr220diag.exe", "list --json");
    ASSERT_EQ(0u, exitCode) << output;
    std::vector<std::string> adapters;
    nlohmann::json report = nlohmann::json::parse(output);
    for (const auto& adapter : report["adapters"])
        adapters.push_back(adapter["name"].get<std::string>());
    EXPECT_FALSE(adapters.empty());

    ChildProcess program(InstallFolder() + "kr220dia.exe");
    ASSERT_TRUE(program.Started());
    HWND dialog = program.WaitForWindow(DIALOG_CLASS);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(PRODUCT_NAME, WindowText(dialog));
    EXPECT_EQ(adapters, ListBoxItems(FindWindowExA(dialog, nullptr, "ListBox", nullptr)));
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(0u, program.WaitForExit(30000));

    // The Control Panel lists the item from the machine's registration.
    ChildProcess panel(SystemProgram("control.exe"));
    ASSERT_TRUE(panel.Started());
    HWND window = panel.WaitForWindow("", &HasListView);
    ASSERT_NE(nullptr, window) << "the Control Panel did not open";
    HWND listView = FindWindowExA(window, nullptr, WC_LISTVIEWA, nullptr);
    bool listed = WaitFor(
        [&] {
            std::vector<std::string> items = ListViewTexts(panel.Handle(), listView);
            return std::find(items.begin(), items.end(), "Tavrolin") != items.end();
        },
        30000);
    EXPECT_TRUE(listed) << "no item \"Tavrolin\" in the Control Panel";
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, panel.WaitForExit(30000));
}

TEST_F(InstallerTest, HigherVersionReplacesALowerOneAndKeepsTheUsersSettings)
{
    ASSERT_EQ(0u, Msiexec("/i \"" + OlderPackage() + "\" /qn" + QUIET_NETWORK));
    std::vector<InstalledProduct> before = InstalledProducts();
    ASSERT_EQ(1u, before.size());
    ASSERT_NE(KR220_PACKAGE_VERSION, before[0].version);
    ASSERT_NE(FileBytes(DistFolder() + "kr220dia.exe"), FileBytes(InstallFolder() + "kr220dia.exe"));
    // The user's own plug-in list and a rule the program stored.
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, PLUGIN_LIST_KEY, "nicdlls", REG_SZ, "SIMNIC.DLL;KR220NIC.DLL", 24);
    StoreRule();

    // Without the property the upgrade keeps the switch as it was.
    ASSERT_EQ(0u, Msiexec("/i \"" + Package() + "\" /qn"));
    std::vector<InstalledProduct> after = InstalledProducts();
    ASSERT_EQ(1u, after.size());
    EXPECT_EQ(KR220_PACKAGE_VERSION, after[0].version);
    EXPECT_NE(before[0].code, after[0].code);
    ExpectInstalledFilesAreTheBuiltOnes();
    EXPECT_EQ("SIMNIC.DLL;KR220NIC.DLL", RegistryString(HKEY_LOCAL_MACHINE, PLUGIN_LIST_KEY, "nicdlls"));
    EXPECT_EQ("0", RegistryNumber(HKEY_LOCAL_MACHINE, PLUGIN_LIST_KEY, "NetworkTests"));
    EXPECT_TRUE(RuleKept());

    // The lower version does not go back over it.
    EXPECT_NE(0u, Msiexec("/i \"" + OlderPackage() + "\" /qn" + QUIET_NETWORK));
    after = InstalledProducts();
    ASSERT_EQ(1u, after.size());
    EXPECT_EQ(KR220_PACKAGE_VERSION, after[0].version);
    ExpectInstalledFilesAreTheBuiltOnes();
}

TEST_F(InstallerTest, RemovalLeavesNothingOfThePackageAndKeepsTheRules)
{
    ASSERT_EQ(0u, Msiexec("/i \"" + Package() + "\" /qn" + QUIET_NETWORK));
    std::vector<InstalledProduct> products = InstalledProducts();
    ASSERT_EQ(1u, products.size());
    std::string name = products[0].name;
    ASSERT_EQ(1u, ShortcutTargets(name).size());
    StoreRule();
    // What OK writes besides the rules: its record of the driver parameters
    // in the program's own key, and the parameters in the CoS key.
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, PLUGIN_LIST_KEY, "ParameterStamps", REG_BINARY, "\x01\x02", 2);
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, COS_KEY_PATH, "COSEnabled", REG_SZ, "1", 2);

    ASSERT_EQ(0u, Msiexec("/x \"" + Package() + "\" /qn"));
    EXPECT_TRUE(InstalledProducts().empty());
    EXPECT_FALSE(Exists(InstallFolder()));
    EXPECT_FALSE(Exists(products[0].icon)) << products[0].icon;
    EXPECT_TRUE(ShortcutTargets(name).empty());
    EXPECT_EQ("<absent>", RegistryString(HKEY_LOCAL_MACHINE, PLUGIN_LIST_KEY, "nicdlls"));
    EXPECT_EQ("<absent>", RegistryNumber(HKEY_LOCAL_MACHINE, PLUGIN_LIST_KEY, "NetworkTests"));
    EXPECT_EQ("<absent>", RegistryString(HKEY_LOCAL_MACHINE, CPLS_KEY, "kr220dia"));
    std::string uninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + products[0].code;
    HKEY key;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, uninstallKey.c_str(), 0, KEY_READ, &key));
    // The program's own key goes whole; the rules and the driver's parameters stay.
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, PLUGIN_LIST_KEY, 0, KEY_READ, &key));
    EXPECT_TRUE(RuleKept());
    EXPECT_EQ("1", RegistryString(HKEY_LOCAL_MACHINE, COS_KEY_PATH, "COSEnabled"));
    RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, COS_KEY_PATH, "COSEnabled");
}

TEST_F(InstallerTest, TheTestsPastTheAdapterAreOnUnlessTheAdministratorSwitchesThemOff)
{
    // No program runs while they are on here: nothing goes past this machine.
    struct Case {
        const char* properties;
        const char* expected;
    } cases[] = { { "", "1" }, { " NETWORKTESTS=0", "0" }, { " NETWORKTESTS=1", "1" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        ASSERT_EQ(0u, Msiexec("/i \"" + Package() + "\" /qn" + c.properties));
        EXPECT_EQ(c.expected, RegistryNumber(HKEY_LOCAL_MACHINE, PLUGIN_LIST_KEY, "NetworkTests"));
        ASSERT_EQ(0u, Msiexec("/x \"" + Package() + "\" /qn"));
    }
}

TEST_F(InstallerTest, AnUpgradeStaysInTheFolderTheInstalledVersionWasGiven)
{
    const std::string folder = "C:\\Apps\\Tav\\";
    ASSERT_EQ(0u, Msiexec("/i \"" + OlderPackage() + "\" /qn INSTALLDIR=" + folder + QUIET_NETWORK));
    ASSERT_TRUE(Exists(folder + "kr220dia.exe"));

    // Without INSTALLDIR the upgrade goes where the installed version is.
    ASSERT_EQ(0u, Msiexec("/i \"" + Package() + "\" /qn"));
    std::vector<InstalledProduct> products = InstalledProducts();
    ASSERT_EQ(1u, products.size());
    EXPECT_EQ(KR220_PACKAGE_VERSION, products[0].version);
    ExpectInstalledFilesAreTheBuiltOnes(folder);
    EXPECT_FALSE(Exists(InstallFolder()));
    EXPECT_EQ(folder + "kr220dia.cpl", RegistryString(HKEY_LOCAL_MACHINE, CPLS_KEY, "kr220dia"));
    EXPECT_EQ(folder, products[0].location);

    ASSERT_EQ(0u, Msiexec("/x \"" + Package() + "\" /qn"));
    EXPECT_FALSE(Exists(folder));
    RemoveDirectoryA("C:\\Apps");
}

TEST_F(InstallerTest, APropertyOnTheCommandLineWinsOverTheInstalledValue)
{
    // Installed with the switch at its default (on); no program runs here, and
    // the upgrade below leaves it off.
    ASSERT_EQ(0u, Msiexec("/i \"" + OlderPackage() + "\" /qn"));
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, PLUGIN_LIST_KEY, "nicdlls", REG_SZ, "SIMNIC.DLL", 11);
    ASSERT_EQ(0u, Msiexec("/i \"" + Package() + "\" /qn NICDLLS=KR220NIC.DLL;SIMNIC.DLL" + QUIET_NETWORK));
    EXPECT_EQ("KR220NIC.DLL;SIMNIC.DLL", RegistryString(HKEY_LOCAL_MACHINE, PLUGIN_LIST_KEY, "nicdlls"));
    EXPECT_EQ("0", RegistryNumber(HKEY_LOCAL_MACHINE, PLUGIN_LIST_KEY, "NetworkTests"));
}

TEST_F(InstallerTest, ARebuiltPackageOfTheInstalledVersionReplacesIt)
{
    ASSERT_EQ(0u, Msiexec("/i \"" + Package() + "\" /qn" + QUIET_NETWORK));
    std::vector<InstalledProduct> before = InstalledProducts();
    ASSERT_EQ(1u, before.size());

    ASSERT_EQ(0u, Msiexec("/i \"" + RebuiltPackage() + "\" /qn"));
    std::vector<InstalledProduct> after = InstalledProducts();
    ASSERT_EQ(1u, after.size());
    EXPECT_NE(before[0].code, after[0].code);
    EXPECT_EQ(KR220_PACKAGE_VERSION, after[0].version);
    ExpectInstalledFilesAreTheBuiltOnes();
    EXPECT_EQ(InstallFolder() + "kr220dia.cpl", RegistryString(HKEY_LOCAL_MACHINE, CPLS_KEY, "kr220dia"));
}
