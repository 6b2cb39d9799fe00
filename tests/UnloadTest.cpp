// The DLLs of ours that a process loads and unloads while it lives on: a
// Control Panel host the applet, the program and the applet each plug-in at
// every opening, and OK the driver control library. What each one's runtime
// takes at load (its reserve for throwing exceptions among it) must go back
// at unload.
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace {

// The process heap grows in steps of 64 KiB, now and then also when nothing
// leaks; two of them are let pass. A reserve kept at every unload (about
// 19 KiB in the 32-bit build, 73 KiB in the 64-bit one) is far more over
// LOADS loads.
const long long HEAP_STEP = 64 * 1024;
const long long ALLOWED_GROWTH = 2 * HEAP_STEP;
const int WARM_UP_LOADS = 3;
const int LOADS = 20;

void LoadAndUnload(const std::string& path)
{
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(nullptr, module) << "cannot load " << path << ": error " << GetLastError();
    EXPECT_TRUE(FreeLibrary(module));
}

} // namespace

TEST(UnloadTest, RepeatedLoadsLeaveNoMemoryBehind)
{
    for (const char* file : { "kr220dia.cpl", "KR220NIC.DLL", "SIMNIC.DLL", "kr220ctl.dll" }) {
        SCOPED_TRACE(file);
        const std::string path = DistFolder() + file;
        // What the first loads make once for the process (the system DLLs'
        // own state) is made now.
        for (int i = 0; i < WARM_UP_LOADS; ++i)
            LoadAndUnload(path);
        long long before = PrivateBytes();
        for (int i = 0; i < LOADS; ++i)
            LoadAndUnload(path);
        long long grown = PrivateBytes() - before;
        EXPECT_LE(grown, ALLOWED_GROWTH) << "private bytes grew by " << grown / 1024 << " KiB over " << LOADS
                                         << " loads (" << grown / LOADS / 1024 << " KiB each)";
    }
}
