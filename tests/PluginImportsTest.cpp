// The system libraries of the plug-ins, loaded ahead on a helper thread: the
// import table read from the file as the loader reads it, files that are no
// program files, and that nothing but system libraries is loaded there.
#include "TestSupport.h"
#include "PluginImports.h"
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(tolower(c)); });
    return text;
}

bool Lists(const std::vector<std::string>& names, const char* name)
{
    return std::any_of(names.begin(), names.end(), [&](const std::string& each) { return Lower(each) == name; });
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file in the test folder with the given bytes, removed afterwards.
class ScratchFile {
public:
    ScratchFile(const std::string& name, const std::string& bytes) : m_path(TestFolder() + name)
    {
        std::ofstream(m_path, std::ios::binary) << bytes;
    }
    ~ScratchFile() { DeleteFileA(m_path.c_str()); }
    const char* Path() const { return m_path.c_str(); }

private:
    std::string m_path;
};

} // namespace

TEST(PluginImportsTest, ReadsTheImportTableAsTheLoaderDoes)
{
    std::vector<std::string> nic = ReadImportedLibraries((TestFolder() + "KR220NIC.DLL").c_str());
    EXPECT_TRUE(Lists(nic, "iphlpapi.dll"));
    EXPECT_TRUE(Lists(nic, "ws2_32.dll"));
    EXPECT_TRUE(Lists(nic, "kernel32.dll"));
    EXPECT_FALSE(Lists(ReadImportedLibraries((TestFolder() + "SIMA.DLL").c_str()), "iphlpapi.dll"));

    // Every library this program's file names is one the loader has mapped.
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::vector<std::string> own = ReadImportedLibraries(self);
    ASSERT_GE(own.size(), 3u);
    for (const std::string& name : own)
        EXPECT_NE(nullptr, GetModuleHandleA(name.c_str())) << name;
}

TEST(PluginImportsTest, FilesThatAreNoProgramFilesListNothing)
{
    std::string plugin = ReadFile(TestFolder() + "KR220NIC.DLL");
    ASSERT_GT(plugin.size(), 8192u);
    std::string farHeader = plugin.substr(0, 512);
    farHeader[0x3C] = '\x7F';   // the headers' offset past the end of the file
    farHeader[0x3F] = '\x7F';
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "empty.bin", "" },
        { "text.bin", "no program file here\r\n" },
        { "first-bytes.bin", plugin.substr(0, 64) },
        { "headers-only.bin", plugin.substr(0, 1024) },
        { "cut-short.bin", plugin.substr(0, plugin.size() / 2) },
        { "far-header.bin", farHeader },
    };
    std::vector<std::string> whole = ReadImportedLibraries((TestFolder() + "KR220NIC.DLL").c_str());
    for (const auto& each : cases) {
        ScratchFile file(each.name, each.bytes);
        std::vector<std::string> names = ReadImportedLibraries(file.Path());
        for (const std::string& name : names) {   // only the true names, never bytes past the file
            EXPECT_TRUE(Lists(whole, Lower(name).c_str())) << each.name << ": " << name;
        }
        if (each.bytes.size() <= 1024) {   // the import table lies further on
            EXPECT_TRUE(names.empty()) << each.name;
        }
    }
    EXPECT_TRUE(ReadImportedLibraries((TestFolder() + "NOSUCH.DLL").c_str()).empty());
}

TEST(PluginImportsTest, HelperThreadLoadsTheSystemLibrariesButNoPlugin)
{
    // The plug-ins are found beside this program, as the dialog finds them.
    ASSERT_EQ(nullptr, GetModuleHandleA("iphlpapi.dll")) << "loaded before this test";
    HANDLE loading = StartLoadingPluginImports("SIMB.DLL;KR220NIC.DLL");
    ASSERT_NE(nullptr, loading);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(loading, 30000));
    CloseHandle(loading);
    EXPECT_NE(nullptr, GetModuleHandleA("iphlpapi.dll"));
    EXPECT_NE(nullptr, GetModuleHandleA("ws2_32.dll"));
    EXPECT_EQ(nullptr, GetModuleHandleA("KR220NIC.DLL"));
    EXPECT_EQ(nullptr, GetModuleHandleA("SIMB.DLL"));

    // Nothing (left) to load: no thread.
    for (const char* list : { "KR220NIC.DLL", "SIMB.DLL", "NOSUCH.DLL", ";KR220NIC.DLL", "" })
        EXPECT_EQ(nullptr, StartLoadingPluginImports(list)) << list;
}
