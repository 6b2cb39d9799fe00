// KR220NIC.DLL's test plan follows the selection, on the lab network
// (scripts/lab.sh): the lab's adapter has a default gateway, so with the
// tests past the adapter on it has more tests than the loopback adapter.
// lab_tests.py runs it in the client's namespace, as the Status page's cases.
#include "Kr220NicLoader.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The tests past the adapter switched on while it lives, in the lab's
// prefix. Only the tests' names are asked meanwhile: nothing is sent.
struct NetworkTestsSwitchedOn {
    NetworkTestsSwitchedOn()
    {
        DWORD on = 1;
        RegSetKeyValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\kr220dia", "NetworkTests", REG_DWORD, &on, sizeof on);
    }
    ~NetworkTestsSwitchedOn() { RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\kr220dia", "NetworkTests"); }
};

// The names of the selected adapter's tests, in order.
std::vector<std::string> TestNames(const LoadedNicPlugin& plugin)
{
    std::vector<std::string> names;
    for (int test = 0; test < plugin.TestCount(); ++test)
        names.push_back(plugin.LoadText(static_cast<UINT>(plugin.TestName(test))));
    return names;
}

// Each selection has the tests of the adapter it selects, whichever was
// selected before: whether the host releases the adapter first, as the
// program does when the user picks another, or calls SelectCard again. With
// the tests past the adapter on, the lab's adapter, which has a default
// gateway, has more tests than the loopback adapter.
TEST(LabSelection, ANewSelectionHasTheNewAdaptersTests)
{
    ASSERT_EQ(GetModuleHandleA(PluginPath().c_str()), nullptr);
    NetworkTestsSwitchedOn switchedOn;
    // Each adapter's tests as the first selection after a load has them.
    std::vector<std::vector<std::string>> own;
    for (int index = 0;; ++index) {
        LoadedNicPlugin plugin;
        ASSERT_TRUE(plugin.Load());
        bool listed = index < plugin.CardCount();
        if (listed) {
            EXPECT_EQ(plugin.SelectCard(index), 0) << "adapter " << index;
            own.push_back(TestNames(plugin));
            plugin.UnSelectCard();
        }
        plugin.Unload();
        if (!listed)
            break;
    }
    bool differ = false;
    for (const auto& tests : own)
        differ = differ || tests != own.front();
    ASSERT_TRUE(differ) << "every adapter has the same tests: run this in the lab's client namespace";

    for (bool releasedFirst : { true, false }) {
        SCOPED_TRACE(releasedFirst ? "UnSelectCard, then SelectCard" : "SelectCard alone");
        LoadedNicPlugin plugin;
        ASSERT_TRUE(plugin.Load());
        for (size_t first = 0; first < own.size(); ++first) {
            for (size_t second = 0; second < own.size(); ++second) {
                if (own[first] == own[second])
                    continue;
                SCOPED_TRACE("adapter " + std::to_string(second) + " after adapter " + std::to_string(first));
                for (size_t index : { first, second }) {
                    if (releasedFirst) {
                        EXPECT_EQ(plugin.UnSelectCard(), 0);
                    }
                    EXPECT_EQ(plugin.SelectCard(static_cast<int>(index)), 0);
                    EXPECT_EQ(own[index], TestNames(plugin)) << "adapter " << index;
                }
            }
        }
        plugin.UnSelectCard();
        plugin.Unload();
    }
}

} // namespace
