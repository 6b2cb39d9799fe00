// Branding texts, the program's base name and the registry string reader.
#include "TestSupport.h"
#include "Branding.h"
#include "ModulePath.h"
#include "NicDll.h"
#include "RegistryKey.h"
#include <gtest/gtest.h>

namespace {

// The rows in the ReadCase table spell this key out again in their paths, so a change here must be
// made there too, or the reads miss what prepare wrote.
const std::string KEY = "SOFTWARE\\kr220test";

struct ReadCase {
    const char* description;
    std::function<void(ScratchRegistryKey&)> prepare;
    const char* path;
    LONG expectedResult;
    // Rows that expect a failure give "untouched" here, the text the output starts with: a failed
    // read must leave it alone.
    const char* expectedText;   // what the output holds afterwards
};

// Expands the variable at run time, so the expected texts follow the machine's own Windows folder
// and not a fixed path.
std::string WindowsFolder()
{
    char folder[MAX_PATH];
    ExpandEnvironmentStringsA("%WINDIR%", folder, MAX_PATH);
    return folder;
}

} // namespace

TEST(ReadRegistryStringTest, TableOfValues)
{
    const std::string windows = WindowsFolder();
    // Needs a name of its own because the table keeps just the c_str() pointer; a temporary string
    // would be gone before the loop compares with it.
    const std::string expandedLog = windows + "\\kr220.log";
    const ReadCase cases[] = {
        { "plain string", [](ScratchRegistryKey& k) { k.SetString("Logo Text", "Brand"); },
          "SOFTWARE\\kr220test\\Logo Text", ERROR_SUCCESS, "Brand" },
        { "empty string replaces the text", [](ScratchRegistryKey& k) { k.SetString("Logo Text", ""); },
          "SOFTWARE\\kr220test\\Logo Text", ERROR_SUCCESS, "" },
        { "expandable string is expanded",
          [](ScratchRegistryKey& k) { k.SetString("Logo Text", "%WINDIR%\\kr220.log", REG_EXPAND_SZ); },
          "SOFTWARE\\kr220test\\Logo Text", ERROR_SUCCESS, expandedLog.c_str() },
        { "a number is not a string", [](ScratchRegistryKey& k) { k.SetDword("Logo Text", 5); },
          "SOFTWARE\\kr220test\\Logo Text", ERROR_INVALID_DATA, "untouched" },
        { "no backslash", [](ScratchRegistryKey&) {}, "Logo Text", ERROR_INVALID_DATA, "untouched" },
        { "missing value", [](ScratchRegistryKey& k) { k.SetString("Other", "x"); },
          "SOFTWARE\\kr220test\\Logo Text", ERROR_FILE_NOT_FOUND, "untouched" },
        { "missing key", [](ScratchRegistryKey&) {}, "SOFTWARE\\kr220test\\Logo Text", ERROR_FILE_NOT_FOUND,
          "untouched" },
        { "data without its NUL is read whole and no further",
          [](ScratchRegistryKey& k) { k.SetRawString("Logo Text", "NoTerminator"); },
          "SOFTWARE\\kr220test\\Logo Text", ERROR_SUCCESS, "NoTerminator" },
        { "the value name is everything after the last backslash",
          [](ScratchRegistryKey& k) { k.SetString("Logo Text", "deep"); },
          "SOFTWARE\\kr220test\\Logo Text", ERROR_SUCCESS, "deep" },
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.description);
        // Built anew for each row. "missing value" and "missing key" come after rows that set Logo
        // Text, so they pass only if nothing is left of the earlier rows.
        ScratchRegistryKey key(KEY);
        c.prepare(key);
        // A starting text that is not empty tells a successful read of "" from a read that wrote
        // nothing.
        CString output = "untouched";
        EXPECT_EQ(c.expectedResult, ReadRegistryString(HKEY_LOCAL_MACHINE, c.path, output));
        EXPECT_STREQ(c.expectedText, output);
    }
}

TEST(ModuleBaseNameTest, IsTheProgramFileWithoutFolderAndExtension)
{
    // The limit counts characters without the NUL, hence 51 bytes for a limit of 50. The expected
    // result ties the test program to the file name unit_tests, 10 characters long.
    char name[51];
    EXPECT_EQ(10, ModuleBaseName(name, 50));
    EXPECT_STREQ("unit_tests", name);
    EXPECT_EQ(4, ModuleBaseName(name, 4));   // cut to the limit
    EXPECT_STREQ("unit", name);
}

class BrandingTest : public ::testing::Test {
protected:
    // BrandingTable outlives each test, so overrides that stayed loaded would show up in the next
    // one.
    void TearDown() override { FreeBranding(); }
    // The last part of the path equals the base name that ModuleBaseName gives for this program;
    // LoadBranding finds the overrides here.
    ScratchRegistryKey m_key { "SOFTWARE\\unit_tests" };
};

TEST_F(BrandingTest, DefaultsWithoutRegistryValues)
{
    LoadBranding();
    EXPECT_STREQ("Vexo Tavrolin Properties", BrandingText("Properties Name"));
    EXPECT_STREQ("Vexo", BrandingText("Logo Text"));
    EXPECT_STREQ("Tavrolin", BrandingText("Icon Name"));
    EXPECT_STREQ("Tavrolin Information and Diagnostics", BrandingText("Title"));
    EXPECT_STRNE("", BrandingText("Company URL"));
    EXPECT_STRNE("", BrandingText("LegalCopyright"));
    // An entry with a null valueName ends the table.
    for (BrandingString* entry = BrandingTable; entry->valueName; ++entry)
        EXPECT_EQ(1, entry->isDefault) << entry->valueName;
}

TEST_F(BrandingTest, OverridesOfEachKindAndFallBackAfterRelease)
{
    m_key.SetString("Logo Text", "Acme");
    // An empty string counts as an override and blanks the text, whereas the DWORD below leaves
    // the default in place.
    m_key.SetString("Icon Name", "");
    m_key.SetString("Company URL", "%WINDIR%\\help", REG_EXPAND_SZ);
    m_key.SetDword("Title", 7);
    LoadBranding();
    EXPECT_STREQ("Acme", BrandingText("Logo Text"));
    EXPECT_STREQ("", BrandingText("Icon Name"));
    // The std::string on the left makes this compare the characters, not two pointers.
    EXPECT_EQ(WindowsFolder() + "\\help", BrandingText("Company URL"));
    EXPECT_STREQ("Tavrolin Information and Diagnostics", BrandingText("Title"));   // a DWORD is ignored
    // Indexes 1 and 4 are fixed positions in BrandingTable, so reordering its entries would make
    // these lines check other texts.
    EXPECT_EQ(0, BrandingTable[1].isDefault);
    EXPECT_EQ(1, BrandingTable[4].isDefault);

    // Loading again (a second CPL_INIT) replaces the copies without leaking them.
    m_key.SetString("Logo Text", "Acme 2");
    LoadBranding();
    EXPECT_STREQ("Acme 2", BrandingText("Logo Text"));

    // The values are still in the registry at this point, so the defaults below come from the
    // release itself. TearDown then calls FreeBranding again, which must therefore bear a second
    // call.
    FreeBranding();
    EXPECT_STREQ("Vexo", BrandingText("Logo Text"));
    EXPECT_STREQ("Tavrolin", BrandingText("Icon Name"));
    EXPECT_EQ(1, BrandingTable[1].isDefault);
}

TEST(NicDllListTest, DefaultUnlessTheValueHoldsText)
{
    ScratchRegistryKey key("SOFTWARE\\unit_tests");
    // Each call follows the current registry value with no load step between, unlike the branding
    // texts, which change on LoadBranding.
    EXPECT_STREQ("KR220NIC.DLL", GetNicDllList());
    // Here an empty value means the default list, while an empty branding text is kept as it is.
    key.SetString("nicdlls", "");
    EXPECT_STREQ("KR220NIC.DLL", GetNicDllList());
    key.SetDword("nicdlls", 1);
    EXPECT_STREQ("KR220NIC.DLL", GetNicDllList());
    key.SetString("nicdlls", "A.DLL;B.DLL");
    EXPECT_STREQ("A.DLL;B.DLL", GetNicDllList());
    key.SetString("nicdlls", "%WINDIR%\\X.DLL", REG_EXPAND_SZ);
    EXPECT_EQ(WindowsFolder() + "\\X.DLL", GetNicDllList());
}
