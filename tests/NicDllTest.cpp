// Loading a plug-in: the name table, resolving, refusing incomplete plug-ins
// and the shared adapter picture.
#include "TestSupport.h"
#include "LibraryLoader.h"
#include "NicDll.h"
#include "SimResource.h"
#include <cstring>
#include <gtest/gtest.h>
#include <set>

// The walk ends at the row without a name. 45 rows with 45 different offsets, each a multiple of
// the pointer size and inside NicEntryPoints, leave no slot out; two rows sharing a slot would
// make the set smaller than the row count.
TEST(NicEntryTableTest, HoldsTheFortyFiveNamesInLookupOrder)
{
    int rows = 0;
    std::set<unsigned> offsets;
    for (const NicEntryRow* row = NicEntryTable; row->name; ++row) {
        ++rows;
        offsets.insert(row->offset);
        EXPECT_EQ(0u, row->offset % sizeof(void*)) << row->name;
        EXPECT_LT(row->offset, sizeof(NicEntryPoints)) << row->name;
    }
    EXPECT_EQ(45, rows);
    EXPECT_EQ(45u, offsets.size());   // every slot exactly once
    EXPECT_EQ(nullptr, NicEntryTable[45].name);
    EXPECT_EQ(0u, NicEntryTable[45].offset);

    const char* firstRows[] = { "CardSummaryName", "LinkState", "RunTest", "init_dll", "Version", "CardName",
                                "SelectCard", "UnSelectCard", "GetNicTab", "SetResourceHandle " };
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ(firstRows[i], NicEntryTable[i].name);
    // The tenth name ends in a blank, 17 letters and one space. GetProcAddress compares names
    // exactly, so trimming it would make the lookup fail.
    EXPECT_EQ(18u, strlen(NicEntryTable[9].name));
    EXPECT_EQ(8 * sizeof(void*), NicEntryTable[0].offset);    // CardSummaryName is slot 8
    EXPECT_EQ(44 * sizeof(void*), NicEntryTable[1].offset);   // LinkState is slot 44
    EXPECT_STREQ("UseDHCP", NicEntryTable[44].name);
}

TEST(NicDllTest, LoadResolvesEveryExportAndCallsVersionFirst)
{
    CNicDll dll;
    ASSERT_EQ(0, dll.Load("SIMA.DLL"));
    ASSERT_NE(nullptr, dll.m_hModule);
    EXPECT_STREQ("SIMA.DLL", *dll.m_fileName);
    for (const NicEntryRow* row = NicEntryTable; row->name; ++row) {
        void* slot;
        // The slots have different function pointer types, so the bytes are copied from the row's
        // offset into m_entry and compared as a plain pointer.
        memcpy(&slot, reinterpret_cast<const char*>(&dll.m_entry) + row->offset, sizeof slot);
        EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(dll.m_hModule, row->name)), slot) << row->name;
        EXPECT_NE(nullptr, slot) << row->name;
    }
    // The whole log is compared, so a further logged call made by Load would fail here too.
    EXPECT_EQ("Version();", SimCallLogOf("SIMA.DLL"));
}

TEST(NicDllTest, FailuresLeaveNothingLoaded)
{
    struct Case {
        const char* fileName;
        int expected;
    } cases[] = {
        { "NOSUCH.DLL", ERROR_MOD_NOT_FOUND },
        { "SIMNOLINK.DLL", ERROR_PROC_NOT_FOUND },   // lacks LinkState, which the program calls
    };
    for (const Case& c : cases) {
        // The inner block ends the CNicDll's life before the module is looked up, so a reference
        // left over from a failed Load would show. The file name stays readable after the failure.
        SCOPED_TRACE(c.fileName);
        {
            CNicDll dll;
            EXPECT_EQ(c.expected, dll.Load(c.fileName));
            EXPECT_EQ(nullptr, dll.m_hModule);
            EXPECT_STREQ(c.fileName, *dll.m_fileName);
        }
        EXPECT_EQ(nullptr, GetModuleHandleA(c.fileName));
    }
}

TEST(NicDllTest, DeletingUnloadsTheLibrary)
{
    auto* dll = new CNicDll;
    ASSERT_EQ(0, dll->Load("SIMB.DLL"));
    // GetModuleHandleA adds no reference, so this look does not keep the library loaded past the
    // delete.
    EXPECT_NE(nullptr, GetModuleHandleA("SIMB.DLL"));
    delete dll;
    EXPECT_EQ(nullptr, GetModuleHandleA("SIMB.DLL"));
}

TEST(NicDllTest, BareNamesAreLookedForBesideTheProgramThenInTheSystemFolder)
{
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_EQ(TestFolder() + "SIMA.DLL", std::string(FindOwnLibrary("SIMA.DLL")));
    EXPECT_EQ(std::string(system) + "\\version.dll", std::string(FindOwnLibrary("version.dll")));
    EXPECT_STREQ("", FindOwnLibrary("NOSUCH.DLL"));
    // A name with a folder comes back unchanged, even though no such file has to exist.
    EXPECT_STREQ("C:\\elsewhere\\SIMA.DLL", FindOwnLibrary("C:\\elsewhere\\SIMA.DLL"));
}

TEST(NicDllTest, BareNamesAreNeverTakenFromThePathOrTheCurrentFolder)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "kr220_elsewhere";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((TestFolder() + "SIMA.DLL").c_str(), (folder + "\\ONPATH.DLL").c_str(), FALSE));
    char oldPath[32767] = "";
    GetEnvironmentVariableA("PATH", oldPath, sizeof oldPath);
    // The folder goes to the front of PATH and also becomes the current folder, so an ordinary
    // library search would find ONPATH.DLL by either way.
    SetEnvironmentVariableA("PATH", (folder + ";" + oldPath).c_str());
    char oldFolder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, oldFolder);
    SetCurrentDirectoryA(folder.c_str());

    {
        CNicDll dll;
        EXPECT_NE(0, dll.Load("ONPATH.DLL"));
        EXPECT_EQ(nullptr, dll.m_hModule);
    }
    EXPECT_EQ(nullptr, GetModuleHandleA("ONPATH.DLL"));
    {
        CNicDll dll;   // the same file named with its folder is loaded as written
        // The temporary CNicDll is gone at the end of this block, which unloads the file; a loaded
        // library could not be deleted below.
        EXPECT_EQ(0, dll.Load((folder + "\\ONPATH.DLL").c_str()));
    }

    // Windows does not remove a folder that is a process's current one, so this comes before
    // RemoveDirectoryA.
    SetCurrentDirectoryA(oldFolder);
    SetEnvironmentVariableA("PATH", oldPath);
    DeleteFileA((folder + "\\ONPATH.DLL").c_str());
    RemoveDirectoryA(folder.c_str());
}

TEST(NicDllTest, PictureIsLoadedOnceAndShared)
{
    struct Case {
        const char* pictures;
        int expectedWidth;   // 0: no picture
    } cases[] = {
        { "101", 32 },
        { "102", 16 },
        { "SIMCARD", 24 },
        { "0", 0 },
        { "999", 0 },   // no such bitmap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pictures);
        CNicDll dll;
        // Each case loads the plug-in afresh, so neither a picture nor a log entry of the case
        // before can be left.
        ASSERT_TRUE(LoadSimPlugin(dll, "SIMA.DLL", std::string("pictures=") + c.pictures + "\nadapter=A\n"));
        CBitmap* picture = dll.GetPicture();
        if (c.expectedWidth == 0) {
            EXPECT_EQ(nullptr, picture);
            continue;
        }
        ASSERT_NE(nullptr, picture);
        BITMAP info = {};
        picture->GetBitmap(&info);
        EXPECT_EQ(c.expectedWidth, info.bmWidth);
        // The same pointer both times: the CBitmap belongs to the CNicDll and callers share it.
        EXPECT_EQ(picture, dll.GetPicture());
        EXPECT_EQ("Picture();", SimCallLogOf("SIMA.DLL"));   // asked once only
    }
}

TEST(NicDllTest, PictureIsAskedAgainUntilOneLoads)
{
    CNicDll dll;
    // The plug-in answers 0 first and 101 next. A null result must not be remembered, or the
    // second call would never reach the plug-in.
    ASSERT_TRUE(LoadSimPlugin(dll, "SIMA.DLL", "pictures=0,101\nadapter=A\n"));
    EXPECT_EQ(nullptr, dll.GetPicture());
    EXPECT_NE(nullptr, dll.GetPicture());
    EXPECT_EQ("Picture();Picture();", SimCallLogOf("SIMA.DLL"));
}
