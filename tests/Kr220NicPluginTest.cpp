// Tests of KR220NIC.DLL on this machine's own adapters. The plug-in is loaded
// from the test program's folder and driven through its exports, the way the
// program drives it. The loopback adapter is always there; other adapters
// are whatever the machine has. The only traffic sent goes to 127.0.0.1.
#include "Kr220NicLoader.h"
#include "PropertySheet.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const char NOT_AVAILABLE[] = "Not available";
const char ECHO_TEST[] = "Loopback echo";
const char COUNTER_TEST[] = "Frame counters";
const char LINK_TEST[] = "Link status";

// A bound for the summary, so that a plug-in that never ends it fails
// instead of hanging.
const int SUMMARY_LIMIT = 64;
const int SUMMARY_ITEMS_EXPECTED = 11;   // instance id .. driver provider and date
// Items 9 (the host's notice) and 10 (the driver's provider and date) may
// have no text; the others always have one.
const int ITEMS_ALWAYS_GIVEN = 9;
const int MAC_ITEM = 3;

// A buffer larger than the contract's, filled with a mark, so that a write
// past NIC_TEXT_SIZE bytes shows.
const char CANARY = '\x5A';
const int CANARY_BUFFER_SIZE = NIC_TEXT_SIZE + 16;

struct CanaryBuffer {
    char bytes[CANARY_BUFFER_SIZE];
    CanaryBuffer() { memset(bytes, CANARY, sizeof bytes); }
    bool IntactPastTheEnd() const
    {
        for (int i = NIC_TEXT_SIZE; i < CANARY_BUFFER_SIZE; ++i) {
            if (bytes[i] != CANARY)
                return false;
        }
        return true;
    }
    bool Terminated() const { return memchr(bytes, '\0', NIC_TEXT_SIZE) != nullptr; }
};

bool IsMacText(const std::string& text)
{
    // Two hex digits per byte, separated by colons, at least six bytes.
    if (text.size() < 17 || text.size() % 3 != 2)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool colonPlace = i % 3 == 2;
        if (colonPlace ? text[i] != ':' : !isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

class Kr220NicPlugin : public ::testing::Test {
protected:
    // These tests run every test of every adapter of this machine; the tests
    // past the adapter are off in every test program's prefix (TestSupport.cpp).
    static void SetUpTestSuite() { s_loaded = s_plugin.Load(); }
    static void TearDownTestSuite()
    {
        if (s_plugin.module)
            s_plugin.UnSelectCard();
        s_plugin.Unload();
    }
    void SetUp() override { ASSERT_TRUE(s_loaded) << "cannot load " << PluginPath(); }

    // Text of a result that is 0 or a string id; "" for 0.
    std::string ResultText(int result) const
    {
        return result == 0 ? std::string() : s_plugin.LoadText(static_cast<UINT>(result));
    }

    static inline LoadedNicPlugin s_plugin;
    static inline bool s_loaded = false;
    const LoadedNicPlugin& plugin = s_plugin;
};

// ---- Identity ----

TEST_F(Kr220NicPlugin, VersionWritesAVersionNumber)
{
    int version = -1;
    plugin.Version(&version);
    EXPECT_GT(version, 0);
}

TEST_F(Kr220NicPlugin, PictureIsAThirtyTwoPixelBitmapOfThePlugin)
{
    LPCSTR name = plugin.Picture();
    ASSERT_NE(name, nullptr);
    HBITMAP bitmap = LoadBitmapA(plugin.module, name);
    ASSERT_NE(bitmap, nullptr);
    BITMAP info = {};
    GetObjectA(bitmap, sizeof info, &info);
    DeleteObject(bitmap);
    EXPECT_EQ(info.bmWidth, 32);
    EXPECT_EQ(info.bmHeight, 32);
}

// ---- The adapter list ----

TEST_F(Kr220NicPlugin, CardNamesFitTheBufferAndOnlyTheLastEndsTheList)
{
    int count = plugin.CardCount();
    ASSERT_GE(count, 1);
    for (int index = 0; index < count; ++index) {
        CanaryBuffer name;
        int result = plugin.CardName(index, name.bytes);
        SCOPED_TRACE("adapter " + std::to_string(index));
        EXPECT_TRUE(name.Terminated());
        EXPECT_TRUE(name.IntactPastTheEnd());
        EXPECT_NE(name.bytes[0], '\0');
        EXPECT_NE(result, 0);
        if (index + 1 < count) {
            EXPECT_EQ(result, 1);
        } else {
            EXPECT_NE(result, 1);
        }
    }
}

TEST_F(Kr220NicPlugin, IndicesPastTheListNameNoAdapter)
{
    int count = plugin.CardCount();
    for (int index : { count, count + 1, -1, INT_MAX, INT_MIN }) {
        char name[NIC_TEXT_SIZE] = {};
        EXPECT_EQ(plugin.CardName(index, name), 0) << "index " << index;
    }
}

TEST_F(Kr220NicPlugin, TheListStaysTheSameBetweenCalls)
{
    std::vector<std::string> first = plugin.CardNames();
    plugin.RestartNIC();
    EXPECT_EQ(plugin.CardNames(), first);
}

TEST_F(Kr220NicPlugin, ALoopbackAdapterIsListed)
{
    EXPECT_GE(plugin.SelectLoopback(), 0);
}

// ---- Selection ----

TEST_F(Kr220NicPlugin, EveryListedAdapterCanBeSelected)
{
    int count = plugin.CardCount();
    for (int index = 0; index < count; ++index) {
        EXPECT_EQ(plugin.UnSelectCard(), 0);
        EXPECT_EQ(plugin.SelectCard(index), 0) << "adapter " << index;
    }
}

TEST_F(Kr220NicPlugin, SelectingAnAdapterThatIsNotListedSaysWhy)
{
    int count = plugin.CardCount();
    for (int index : { count, count + 7, -1, INT_MAX, INT_MIN }) {
        int result = plugin.SelectCard(index);
        EXPECT_NE(result, 0) << "index " << index;
        EXPECT_FALSE(ResultText(result).empty()) << "index " << index << ", string " << result;
    }
}

TEST_F(Kr220NicPlugin, WithoutASelectedAdapterNothingIsReported)
{
    ASSERT_EQ(plugin.UnSelectCard(), 0);
    EXPECT_EQ(plugin.GetNicTab(), nullptr);
    EXPECT_EQ(plugin.LinkState(), 0);
    EXPECT_EQ(plugin.NumberFramesSent(), 0);
    EXPECT_EQ(plugin.NumberFramesReceived(), 0);
    for (int item = 0; item < SUMMARY_ITEMS_EXPECTED; ++item) {
        std::string value = plugin.Summary(item);
        EXPECT_TRUE(value.empty() || value == NOT_AVAILABLE) << "item " << item << ": " << value;
    }
    int result = plugin.RunTest(0);
    EXPECT_NE(result, 0);
    EXPECT_FALSE(ResultText(result).empty());
}

// ---- Summary ----

TEST_F(Kr220NicPlugin, SummaryValuesFitTheBufferAndAreNeverBlank)
{
    int count = plugin.CardCount();
    for (int index = 0; index < count; ++index) {
        ASSERT_EQ(plugin.SelectCard(index), 0);
        int items = 0;
        while (items < SUMMARY_LIMIT && plugin.CardSummaryName(items))
            ++items;
        SCOPED_TRACE("adapter " + std::to_string(index));
        EXPECT_GE(items, SUMMARY_ITEMS_EXPECTED);
        EXPECT_LT(items, SUMMARY_LIMIT);
        for (int item = 0; item < items; ++item) {
            CanaryBuffer value;
            int given = plugin.CardSummaryValue(item, value.bytes);
            EXPECT_TRUE(value.IntactPastTheEnd()) << "item " << item;
            if (given) {
                EXPECT_TRUE(value.Terminated()) << "item " << item;
                EXPECT_GT(strnlen(value.bytes, NIC_TEXT_SIZE), 0u) << "item " << item;
            }
        }
    }
}

TEST_F(Kr220NicPlugin, MacAddressIsFormattedOrNotAvailable)
{
    int count = plugin.CardCount();
    for (int index = 0; index < count; ++index) {
        ASSERT_EQ(plugin.SelectCard(index), 0);
        std::string mac = plugin.Summary(MAC_ITEM);
        EXPECT_TRUE(mac == NOT_AVAILABLE || IsMacText(mac)) << "adapter " << index << ": " << mac;
    }
}

// ---- Diagnostic tests ----

TEST_F(Kr220NicPlugin, TestsAreNumberedWithoutGapsAndNamedByStrings)
{
    int count = plugin.TestCount();
    ASSERT_GE(count, 1);
    ASSERT_LT(count, TEST_LIMIT);
    std::set<std::string> names;
    for (int test = 0; test < count; ++test) {
        int id = plugin.TestName(test);
        ASSERT_GT(id, 0) << "test " << test;
        std::string name = plugin.LoadText(static_cast<UINT>(id));
        EXPECT_FALSE(name.empty()) << "test " << test << ", string " << id;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(count)) << "two tests share a name";
    for (int past : { count, count + 1, count + 5 })
        EXPECT_EQ(plugin.TestName(past), 0) << "test " << past;
}

TEST_F(Kr220NicPlugin, LoopbackPassesTheEchoAndCounterTests)
{
    ASSERT_GE(plugin.SelectLoopback(), 0);
    for (const char* name : { ECHO_TEST, COUNTER_TEST }) {
        int test = plugin.FindTest(name);
        ASSERT_GE(test, 0) << name;
        int result = plugin.RunTest(test);
        EXPECT_EQ(result, 0) << name << ": " << ResultText(result);
    }
    EXPECT_EQ(plugin.RestartNIC(), 0);
}

TEST_F(Kr220NicPlugin, FailedTestsNameTheirReason)
{
    struct Case {
        const char* what;
        bool selectLoopback;
        int test;
    };
    const int count = plugin.TestCount();
    const Case cases[] = {
        { "test past the last", true, count },
        { "negative test number", true, -1 },
        { "no adapter selected", false, 0 },
    };
    for (const Case& c : cases) {
        if (c.selectLoopback) {
            ASSERT_GE(plugin.SelectLoopback(), 0);
        } else {
            ASSERT_EQ(plugin.UnSelectCard(), 0);
        }
        int result = plugin.RunTest(c.test);
        EXPECT_GT(result, 0) << c.what;
        EXPECT_FALSE(ResultText(result).empty()) << c.what << ", string " << result;
    }
}

TEST_F(Kr220NicPlugin, EveryTestOnEveryAdapterPassesOrSaysWhy)
{
    int adapters = plugin.CardCount();
    int tests = plugin.TestCount();
    for (int index = 0; index < adapters; ++index) {
        ASSERT_EQ(plugin.SelectCard(index), 0);
        for (int test = 0; test < tests; ++test) {
            int result = plugin.RunTest(test);
            EXPECT_GE(result, 0);
            if (result != 0) {
                EXPECT_FALSE(ResultText(result).empty()) << "adapter " << index << ", test " << test;
            }
        }
        plugin.RestartNIC();
    }
}

// ---- Link and counters ----

TEST_F(Kr220NicPlugin, LinkStateAgreesWithTheLinkTest)
{
    int test = plugin.FindTest(LINK_TEST);
    ASSERT_GE(test, 0);
    int count = plugin.CardCount();
    for (int index = 0; index < count; ++index) {
        ASSERT_EQ(plugin.SelectCard(index), 0);
        bool up = plugin.LinkState() != 0;
        int result = plugin.RunTest(test);
        EXPECT_EQ(up, result == 0) << "adapter " << index << ": " << ResultText(result);
    }
}

TEST_F(Kr220NicPlugin, LoopbackFrameCountersDoNotRunBackwardsOverAnEcho)
{
    ASSERT_GE(plugin.SelectLoopback(), 0);
    int echo = plugin.FindTest(ECHO_TEST);
    ASSERT_GE(echo, 0);
    // Differences taken modulo 2^32: the host's counters may wrap.
    UINT sentBefore = static_cast<UINT>(plugin.NumberFramesSent());
    UINT receivedBefore = static_cast<UINT>(plugin.NumberFramesReceived());
    ASSERT_EQ(plugin.RunTest(echo), 0);
    UINT sent = static_cast<UINT>(plugin.NumberFramesSent()) - sentBefore;
    UINT received = static_cast<UINT>(plugin.NumberFramesReceived()) - receivedBefore;
    EXPECT_LT(sent, 0x80000000u);
    EXPECT_LT(received, 0x80000000u);
    EXPECT_NE(plugin.LinkState(), 0);
}

// ---- Threads ----

TEST_F(Kr220NicPlugin, TestThreadAndWindowThreadCanCallAtOnce)
{
    const int loopback = plugin.SelectLoopback();
    ASSERT_GE(loopback, 0);
    const int tests = plugin.TestCount();
    const int testRounds = 3;
    const int windowCallLimit = 200000;
    std::atomic<bool> testsDone{ false };
    std::atomic<int> badResults{ 0 };
    std::atomic<int> badValues{ 0 };
    int windowCalls = 0;

    // The test thread: every test, a few times over, then the restart.
    std::thread testThread([&] {
        for (int round = 0; round < testRounds; ++round) {
            for (int test = 0; test < tests; ++test) {
                int result = plugin.RunTest(test);
                if (result != 0 && ResultText(result).empty())
                    ++badResults;
            }
            plugin.RestartNIC();
        }
        testsDone = true;
    });

    // The window thread: what a timer and the pages ask, and now and then a
    // new selection of the same adapter.
    while (!testsDone && windowCalls < windowCallLimit) {
        plugin.NumberFramesSent();
        plugin.NumberFramesReceived();
        plugin.LinkState();
        int item = windowCalls % ITEMS_ALWAYS_GIVEN;
        if (plugin.CardSummaryName(item) && plugin.Summary(item).empty())
            ++badValues;
        if (windowCalls % 50 == 0) {
            plugin.UnSelectCard();
            if (plugin.SelectCard(loopback) != 0)
                ++badValues;
            if (!plugin.GetNicTab())
                ++badValues;
        }
        ++windowCalls;
    }
    testThread.join();
    EXPECT_EQ(badResults.load(), 0);
    EXPECT_EQ(badValues.load(), 0);
    EXPECT_GT(windowCalls, 0);
}

// ---- Pages ----

TEST_F(Kr220NicPlugin, EachAdapterKeepsOnePageMadeByThePlugin)
{
    int count = plugin.CardCount();
    std::set<CPropertyPage*> pages;
    for (int index = 0; index < count; ++index) {
        ASSERT_EQ(plugin.SelectCard(index), 0);
        CPropertyPage* page = plugin.GetNicTab();
        ASSERT_NE(page, nullptr) << "adapter " << index;
        EXPECT_EQ(plugin.GetNicTab(), page) << "adapter " << index;
        // The sheet loads the page's template from the module in its record.
        EXPECT_EQ(page->m_psp.hInstance, plugin.module);
        EXPECT_NE(FindResourceA(plugin.module, page->m_psp.pszTemplate, MAKEINTRESOURCEA(5) /* RT_DIALOG */),
                  nullptr);
        pages.insert(page);
    }
    EXPECT_EQ(pages.size(), static_cast<size_t>(count));
    for (int index = 0; index < count; ++index) {
        ASSERT_EQ(plugin.SelectCard(index), 0);
        EXPECT_EQ(pages.count(plugin.GetNicTab()), 1u) << "adapter " << index;
    }
}

TEST_F(Kr220NicPlugin, ADeletedPageIsNotHandedOutAgain)
{
    ASSERT_EQ(plugin.SelectCard(0), 0);
    CPropertyPage* page = plugin.GetNicTab();
    ASSERT_NE(page, nullptr);
    // Deleted the way the program deletes it, while a page of another adapter
    // stays alive: the plug-in must make a new one for adapter 0.
    delete page;
    CPropertyPage* fresh = plugin.GetNicTab();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_psp.lParam, reinterpret_cast<LPARAM>(fresh));
    EXPECT_EQ(fresh->m_psp.dwSize, sizeof(PROPSHEETPAGEA));
    EXPECT_EQ(plugin.GetNicTab(), fresh);

    delete fresh;
    CPropertyPage* third = plugin.GetNicTab();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->m_psp.lParam, reinterpret_cast<LPARAM>(third));
    EXPECT_EQ(plugin.GetNicTab(), third);
}

// ---- Unloading ----

TEST(Kr220NicPluginUnload, PagesLeftByTheProgramGoWithThePlugin)
{
    // Only meaningful when the plug-in is not loaded elsewhere in the process.
    ASSERT_EQ(GetModuleHandleA(PluginPath().c_str()), nullptr);
    for (int load = 0; load < 2; ++load) {
        LoadedNicPlugin plugin;
        ASSERT_TRUE(plugin.Load()) << "load " << load;
        int count = plugin.CardCount();
        ASSERT_GE(count, 1);
        for (int index = 0; index < count; ++index) {
            ASSERT_EQ(plugin.SelectCard(index), 0);
            EXPECT_NE(plugin.GetNicTab(), nullptr);
        }
        plugin.Unload();
        EXPECT_EQ(GetModuleHandleA(PluginPath().c_str()), nullptr) << "load " << load;
    }
}

} // namespace

// The tests' copy of the plug-in whose allocations can be made to fail.
TEST(Kr220NicPluginMemory, NoExportLetsAFailedAllocationOut)
{
    LoadedNicPlugin plugin;
    ASSERT_TRUE(plugin.Load("KR220FAIL.DLL"));
    void (__cdecl* failAllocations)(int) = nullptr;
    Resolve(plugin.module, "FailAllocations", failAllocations);
    ASSERT_NE(nullptr, failAllocations);
    const std::string outOfMemory = "There is not enough memory.";

    // Before the adapter list could be read: nothing can be named or selected.
    failAllocations(1);
    char text[NIC_TEXT_SIZE] = {};
    int version = 0;
    EXPECT_EQ(0, plugin.Version(&version));
    EXPECT_EQ(0, plugin.CardName(0, text));
    EXPECT_EQ(outOfMemory, plugin.LoadText(static_cast<UINT>(plugin.SelectCard(0))));

    // With an adapter selected, every call that copies its record may fail;
    // each answers as the contract allows, and nothing is thrown at the caller.
    failAllocations(0);
    ASSERT_EQ(0, plugin.SelectCard(0));
    failAllocations(1);
    EXPECT_EQ(nullptr, plugin.GetNicTab());
    plugin.CardSummaryName(0);
    if (plugin.CardSummaryValue(0, text)) {
        EXPECT_NE(nullptr, memchr(text, '\0', sizeof text));
    }
    int result = plugin.RunTest(0);
    if (result != 0) {
        EXPECT_FALSE(plugin.LoadText(static_cast<UINT>(result)).empty());
    }
    plugin.NumberFramesSent();
    plugin.NumberFramesReceived();
    plugin.LinkState();
    EXPECT_EQ(0, plugin.RestartNIC());

    failAllocations(0);   // the plug-in works again
    EXPECT_NE(0, plugin.CardName(0, text));
    EXPECT_EQ(0, plugin.SelectCard(0));
    EXPECT_NE(0, plugin.CardSummaryName(0));
    plugin.UnSelectCard();
    plugin.Unload();
}
