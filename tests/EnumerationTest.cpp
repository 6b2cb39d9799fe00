// Adapter discovery through the plug-ins named in the registry.
#include "DialogFixture.h"
#include "DialogProbe.h"

namespace {

// Each "adapter=" line starts an adapter and the "more=" after it sets what CardName answers for
// that index. 1 means ask for the next one; the 2 after A1 still lists A1 but ends the walk there.
const char TWO_ADAPTERS[] = "adapter=A0\nmore=1\nadapter=A1\nmore=2\n";
const char ONE_ADAPTER[] = "adapter=B0\nmore=2\n";

// One registry value with what it must lead to: the list box items in order, and the number of
// plug-in entries kept. An entry counts per mention, so a plug-in named twice counts as 2.
struct EnumerationCase {
    const char* nicdlls;
    std::vector<std::string> expectedItems;
    int expectedDlls;
};

class EnumerationTest : public DialogFixture {};

} // namespace

TEST_F(EnumerationTest, ListValuesGiveAdaptersInOrder)
{
    SetScenario("SIMA", TWO_ADAPTERS);
    SetScenario("SIMB", ONE_ADAPTER);
    // The order of the names is the order of the list. In "SIMA.DLL;;SIMB.DLL" the walk takes A0
    // and A1, meets the empty element and stops, so B0 is missing and one plug-in is counted.
    const EnumerationCase cases[] = {
        { "SIMA.DLL;SIMB.DLL", { "A0", "A1", "B0" }, 2 },
        { "SIMB.DLL;SIMA.DLL", { "B0", "A0", "A1" }, 2 },
        { "SIMA.DLL;", { "A0", "A1" }, 1 },                 // a trailing ";" changes nothing
        { ";SIMA.DLL", {}, 0 },                             // an empty first element ends the walk
        { "SIMA.DLL;;SIMB.DLL", { "A0", "A1" }, 1 },        // so does ";;"
        { "NOSUCH.DLL;SIMB.DLL", { "B0" }, 1 },             // a plug-in that does not load is skipped
        { "SIMNOLINK.DLL;SIMB.DLL", { "B0" }, 1 },          // so is one that lacks an entry point
        { "SIMB.DLL;SIMB.DLL", { "B0", "B0" }, 2 },         // named twice, listed twice
        { " SIMB.DLL", {}, 0 },                             // names are used as written
    };
    for (const EnumerationCase& c : cases) {
        SCOPED_TRACE(c.nicdlls);
        SetNicDlls(c.nicdlls);
        RunDialog([&](CDiagDialog& dialog) {
            EXPECT_EQ(c.expectedItems, ListBoxItems(CardList(dialog)));
            EXPECT_EQ(static_cast<int>(c.expectedItems.size()), Probe(dialog).Adapters().CardCount());
            EXPECT_EQ(c.expectedDlls, Probe(dialog).Adapters().PluginCount());
            // The tray check box and its label are enabled only when there is at least one adapter
            // to show.
            bool any = !c.expectedItems.empty();
            EXPECT_EQ(any, IsWindowEnabled(GetDlgItem(dialog.m_hWnd, IDC_TRAY_CHECK)) != FALSE);
            EXPECT_EQ(any, IsWindowEnabled(GetDlgItem(dialog.m_hWnd, IDC_TRAY_LABEL)) != FALSE);
        });
        // Checked after RunDialog, when the dialog has gone. Windows counts loads, so after
        // "SIMB.DLL;SIMB.DLL" the handle is null only if both loads were released.
        // GetModuleHandleA adds no reference of its own.
        EXPECT_EQ(nullptr, GetModuleHandleA("SIMA.DLL"));
        EXPECT_EQ(nullptr, GetModuleHandleA("SIMB.DLL"));
    }
}

TEST_F(EnumerationTest, CardsReferToTheirPluginAndIndex)
{
    SetScenario("SIMA", TWO_ADAPTERS);
    SetScenario("SIMB", ONE_ADAPTER);
    SetNicDlls("SIMA.DLL;SIMB.DLL");
    RunDialog([&](CDiagDialog& dialog) {
        const CAdapterSet& adapters = Probe(dialog).Adapters();
        // Fatal on purpose, because the lines below dereference cards 0 to 2. It leaves only the
        // lambda, not the test.
        ASSERT_EQ(3, adapters.CardCount());
        EXPECT_EQ(adapters.Plugin(0), adapters.Card(0)->m_dll);
        EXPECT_EQ(adapters.Plugin(0), adapters.Card(1)->m_dll);
        EXPECT_EQ(adapters.Plugin(1), adapters.Card(2)->m_dll);
        EXPECT_EQ(0, adapters.Card(0)->m_index);
        EXPECT_EQ(1, adapters.Card(1)->m_index);
        // The index counts within a plug-in, not over the whole list: B0 is card 2 overall but
        // index 0 in SIMB.
        EXPECT_EQ(0, adapters.Card(2)->m_index);
        // One past the last card gives null.
        EXPECT_EQ(nullptr, adapters.Card(3));
        EXPECT_STREQ("SIMA.DLL", *adapters.Plugin(0)->m_fileName);
        // Enumeration asks for names until the plug-in says it has no more.
        EXPECT_EQ(0u, SimCallLogOf("SIMA.DLL").find("Version();CardName(0);Picture();CardName(1);"));
    });
}

TEST_F(EnumerationTest, PluginWithoutAdaptersIsUnloadedAtOnce)
{
    // The answer that ends the list decides whether its adapter counts: 0 gives none, while 7
    // still lists X but keeps Y from being listed.
    struct Case {
        const char* scenario;
        int expectedCards;
    } cases[] = {
        { "", 0 },                              // CardName(0) answers 0
        { "adapter=Only\nmore=1\n", 1 },        // 1 for index 0, then 0 for index 1
        { "adapter=X\nmore=7\nadapter=Y\n", 1 }, // any other answer ends the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        SetScenario("SIMA", c.scenario);
        SetNicDlls("SIMA.DLL");
        RunDialog([&](CDiagDialog& dialog) {
            EXPECT_EQ(c.expectedCards, Probe(dialog).Adapters().CardCount());
            // Asked while the dialog is still open, unlike the other unload checks: a plug-in that
            // gave no card must be gone already, not just at the end.
            EXPECT_EQ(c.expectedCards > 0, GetModuleHandleA("SIMA.DLL") != nullptr);
        });
    }
}

TEST_F(EnumerationTest, TablesHoldThirtyAdaptersAtMost)
{
    // Forty adapters without a "more=" line, so the plug-in keeps offering the next one and only
    // the limit of the tables ends the list.
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "adapter=Card " + std::to_string(i) + "\n";
    SetScenario("SIMA", many);
    SetScenario("SIMB", ONE_ADAPTER);
    SetNicDlls("SIMA.DLL;SIMB.DLL");
    RunDialog([&](CDiagDialog& dialog) {
        EXPECT_EQ(30, Probe(dialog).Adapters().CardCount());
        EXPECT_EQ(1, Probe(dialog).Adapters().PluginCount());   // no room left for SIMB's adapter
        std::vector<std::string> items = ListBoxItems(CardList(dialog));
        ASSERT_EQ(30u, items.size());
        // Names count from 0, so "Card 29" is the thirtieth: the first thirty are kept and the
        // rest dropped.
        EXPECT_EQ("Card 29", items.back());
    });
    EXPECT_EQ(nullptr, GetModuleHandleA("SIMA.DLL"));
}

TEST_F(EnumerationTest, TwoRunsInOneProcessListTheSameAdapters)
{
    SetScenario("SIMA", TWO_ADAPTERS);
    SetNicDlls("SIMA.DLL");
    // Filled inside the lambdas and compared later, since the list box no longer exists once
    // RunDialog returns.
    std::vector<std::string> first, second;
    RunDialog([&](CDiagDialog& dialog) { first = ListBoxItems(CardList(dialog)); });
    // The plug-in must be gone between the runs, so that the second one loads it afresh instead of
    // finding the state of the first.
    EXPECT_EQ(nullptr, GetModuleHandleA("SIMA.DLL"));
    RunDialog([&](CDiagDialog& dialog) { second = ListBoxItems(CardList(dialog)); });
    EXPECT_EQ((std::vector<std::string> { "A0", "A1" }), first);
    EXPECT_EQ(first, second);
}
