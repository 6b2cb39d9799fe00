// The Priorities page and the "Application Information" dialog, driven with
// window messages inside the real main dialog; and what OK and Cancel of the
// main dialog do with the rules.
#include "CosFixture.h"
#include "DialogProbe.h"
#include "DialogFixture.h"
#include "resource.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// What a test types into the rule dialog; a null text leaves the box as it is.
struct RuleInput {
    const char* name = nullptr;
    // Fill sets all three protocol boxes from these bits, so unlike a null text, 0 does not leave
    // the boxes alone: it clears them.
    uint32_t protocol = 0;
    const char* start = nullptr;
    const char* end = nullptr;
    const char* priority = nullptr;   // typed into the priority box
};

// A null text and an empty one differ here: null leaves what the dialog put into the box, while ""
// empties it, as the cases that expect a refusal for an empty name or priority need.
void SetText(HWND dialog, int id, const char* text)
{
    if (text)
        SetWindowTextA(GetDlgItem(dialog, id), text);
}

// Types the input into an open rule dialog without pressing OK. Each protocol box is set to
// checked or unchecked, so what the dialog showed before does not matter: COS_PROTO_UDP |
// COS_PROTO_IPX clears TCP and checks the other two.
void Fill(HWND dialog, const RuleInput& input)
{
    SetText(dialog, IDC_APP_NAME, input.name);
    const std::pair<int, uint32_t> boxes[] = { { IDC_PROTO_TCP, COS_PROTO_TCP }, { IDC_PROTO_UDP, COS_PROTO_UDP },
                                                { IDC_PROTO_IPX, COS_PROTO_IPX } };
    for (auto [id, bit] : boxes)
        SendDlgItemMessageA(dialog, id, BM_SETCHECK, (input.protocol & bit) ? BST_CHECKED : BST_UNCHECKED, 0);
    SetText(dialog, IDC_RANGE_START, input.start);
    SetText(dialog, IDC_RANGE_END, input.end);
    // Setting the text rather than selecting an item allows entries the list does not offer, such
    // as "9" or an empty text.
    SetText(dialog, IDC_PRIORITY, input.priority);
}

// The click is sent, not posted, so the dialog's OK handler, with any message box it opens, has
// finished when this returns. Callers can look at the result on the next line.
void PressOk(HWND dialog)
{
    SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

// Prepares the registry and one simulated plug-in so that the main dialog opens with the
// Priorities page, and offers the steps the tests share. A test calls OpenPage first, as the other
// helpers need the page's window, and works on rows by their names.
class PrioritiesPageTest : public DialogFixture {
protected:
    PrioritiesPageTest() : m_cos(COS_KEY_PATH), m_driver("SOFTWARE\\kr220ctl")
    {
        SetScenario("SIMA", "adapter=First\npage=1\n");
        SetNicDlls("SIMA.DLL");
        // Without this value at 1 the sheet has no Priorities page and OpenPage finds no tab.
        // Tests that delete the key or replace it have to write it again.
        m_cos.SetDword("ShowPriority", 1);
    }

    // Brings the Priorities page to the top of the sheet; its window.
    HWND OpenPage(CDiagDialog& dialog)
    {
        // The tab is looked up by its caption, since its position depends on which pages the sheet
        // has.
        std::vector<std::string> tabs = SheetTabs(SheetOf(dialog));
        auto tab = std::find(tabs.begin(), tabs.end(), "Priorities");
        // A fatal ASSERT cannot stand in a function that returns a value, so a missing tab is
        // noted as a failure and the function goes on.
        EXPECT_NE(tabs.end(), tab);
        Probe(dialog).Sheet().SetActivePage(static_cast<int>(tab - tabs.begin()));
        PumpMessages(30);
        // MFC creates the window of a property page when the page is first activated, so the
        // handle is read after the activation.
        return Probe(dialog).PriorityPage().m_hWnd;
    }

    // Returns when the button's handler has returned. For New and Edit that is after the rule
    // dialog has closed, so whatever is to drive that dialog must be set up before the click.
    static void Click(HWND page, int id)
    {
        SendMessageA(GetDlgItem(page, id), BM_CLICK, 0, 0);
    }
    // A row is one string with tabs between its columns: name, "X" if the rule is on or a blank if
    // not, protocols, first port, last port, priority.
    static std::vector<std::string> Rows(HWND page) { return ListBoxItems(GetDlgItem(page, IDC_COS_LIST)); }
    // LB_ERR when no row is selected.
    static int Selection(HWND page) { return static_cast<int>(SendDlgItemMessageA(page, IDC_COS_LIST, LB_GETCURSEL, 0, 0)); }
    // Selects a rule's row by name. A failed ASSERT leaves this helper but not the calling test,
    // which goes on with the selection as it was.
    static void SelectRow(HWND page, const char* name)
    {
        HWND list = GetDlgItem(page, IDC_COS_LIST);
        // LB_FINDSTRING compares beginnings without regard to case, and -1 makes it search from
        // the first row. The tab that ends the name column is added so that the whole name has to
        // match: "Game\t" does not find a row that starts with "Game2\t".
        LRESULT row = SendMessageA(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>((std::string(name) + "\t").c_str()));
        ASSERT_NE(LB_ERR, row) << name;
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    }

    // New on the page, with input typed into the rule dialog and its OK pressed;
    // a refused OK is followed by Cancel. Returns the message boxes' texts.
    std::vector<std::string> AddRule(CDiagDialog& dialog, const RuleInput& input, std::string* nameAfterRefusal = nullptr)
    {
        // Null until the page has been activated, so OpenPage has to come before AddRule.
        HWND page = Probe(dialog).PriorityPage().m_hWnd;
        // Has to exist before the click: a message box is modal, and PressOk does not return while
        // one is open.
        MessageBoxWatcher boxes;
        DialogAction action("Application Information", [&](HWND rule) {
            Fill(rule, input);
            // An accepted OK ends the dialog, which hides it at once, but its window is destroyed
            // only after its modal loop has ended. That is why visibility, and not the existence
            // of the window, tells a refusal.
            PressOk(rule);
            // A refused OK leaves the rule dialog up.
            m_ruleRefused = IsWindowVisible(rule) != FALSE;
            if (m_ruleRefused) {
                // Read before Cancel, while the box still shows what the refusal left in it: some
                // refusals empty the name, others keep it.
                if (nameAfterRefusal)
                    *nameAfterRefusal = WindowText(GetDlgItem(rule, IDC_APP_NAME));
                // Without this the modal loop of a refused dialog would go on and the click on New
                // below would not return.
                SendMessageA(GetDlgItem(rule, IDCANCEL), BM_CLICK, 0, 0);
            }
        });
        // Runs the whole exchange: the rule dialog opens, the action above fills and closes it,
        // and then the click returns. After that m_ruleRefused and the collected texts are
        // complete.
        Click(page, IDC_COS_NEW);
        EXPECT_TRUE(action.Ran());
        return boxes.Texts();
    }

    ScratchRegistryKey m_cos;
    ScratchRegistryKey m_driver;
    bool m_ruleRefused = false;   // the last AddRule's OK was refused
};

// Notes the owner and caption of the message box on top, then closes it.
thread_local HWND t_boxOwner = nullptr;
// Filled by the timer procedure below, which has no parameter for handing results back.
thread_local std::string t_boxCaption;
// A timer procedure, because the code that causes the message box is blocked until the box closes.
// The box's own message loop dispatches the timer messages of the thread, so this runs while the
// box is up.
void CALLBACK NoteMessageBox(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = GetActiveWindow();
    char className[32] = "";
    GetClassNameA(box, className, sizeof className);
    // Message boxes and ordinary dialogs share the window class "#32770". A dialog that belongs to
    // an MFC object is found in the permanent handle map and a plain message box is not, so the
    // rule dialog is passed over and a later tick tries again.
    if (strcmp(className, "#32770") != 0 || CWnd::FromHandlePermanent(box))
        return;
    t_boxOwner = GetWindow(box, GW_OWNER);
    t_boxCaption = WindowText(box);
    // Posted, so the box closes after this procedure has returned; owner and caption have been
    // read by then.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// What the page shows when no rules are stored: both built-in rules, sorted by name, switched off
// (the blank second column) and with priority 0.
const std::vector<std::string> BUILT_IN_ROWS = { "ALL-UDP\t \tUDP\t0\t65535\t0", "NETBIOS\t \tTCP\t137\t139\t0" };

} // namespace

// Runs the dialog twice with the registry value changed in between, so the choice is seen to be
// made anew at each opening.
TEST_F(PrioritiesPageTest, ThePageComesBeforeTheAdaptersPageOnlyWhenTheRegistryAsks)
{
    RunDialog([&](CDiagDialog& dialog) {
        EXPECT_EQ((std::vector<std::string> { "General", "Diagnostics", "Priorities", "Simulated" }),
                  SheetTabs(SheetOf(dialog)));
        EXPECT_TRUE(Probe(dialog).Rules().PageShown());
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    m_cos.SetDword("ShowPriority", 0);
    RunDialog([&](CDiagDialog& dialog) {
        EXPECT_EQ((std::vector<std::string> { "General", "Diagnostics", "Simulated" }), SheetTabs(SheetOf(dialog)));
        EXPECT_FALSE(Probe(dialog).Rules().PageShown()) << "a run without the page never stores rules";
        // Without the page the rules are not even loaded, so there is no list that an OK could
        // write.
        EXPECT_EQ(nullptr, Probe(dialog).Rules().Entries());
    });
}

TEST_F(PrioritiesPageTest, TheBuiltInRulesShowAsSortedRowsAndTheSwitchAsItsRadioButton)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenPage(dialog);
        EXPECT_EQ(BUILT_IN_ROWS, Rows(page));
        EXPECT_EQ(BST_CHECKED, SendDlgItemMessageA(page, IDC_COS_ENABLED, BM_GETCHECK, 0, 0));
        EXPECT_EQ(BST_UNCHECKED, SendDlgItemMessageA(page, IDC_COS_DISABLED, BM_GETCHECK, 0, 0));

        Click(page, IDC_COS_DISABLED);
        // The rule list follows the radio button at once, before any OK. The tests of Cancel rely
        // on this change being taken back.
        EXPECT_EQ(0, Probe(dialog).Rules().Enabled());
        Click(page, IDC_COS_ENABLED);
        EXPECT_EQ(1, Probe(dialog).Rules().Enabled());
    });
    // Any value but 1 shows as "Disabled".
    m_cos.SetDword("PriorityEnabled", 2);
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenPage(dialog);
        EXPECT_EQ(BST_CHECKED, SendDlgItemMessageA(page, IDC_COS_DISABLED, BM_GETCHECK, 0, 0));
        // The page shows 2 as "Disabled", but the value itself is kept as read and not turned into
        // 0.
        EXPECT_EQ(2, Probe(dialog).Rules().Enabled());
    });
}

TEST_F(PrioritiesPageTest, ANewRuleIsSwitchedOnAndShowsItsProtocols)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenPage(dialog);
        EXPECT_TRUE(AddRule(dialog, { "Game", COS_PROTO_UDP | COS_PROTO_IPX, "100", "200", "5" }).empty());
        // The smallest input that is accepted: no protocol and empty port boxes, which count as 0.
        // The null priority leaves the box at the 0 it opens with, so the row reads "Bare", "X",
        // no protocol, 0, 0, 0.
        EXPECT_TRUE(AddRule(dialog, { "Bare", 0, "", "", nullptr }).empty());
        EXPECT_EQ((std::vector<std::string> { "ALL-UDP\t \tUDP\t0\t65535\t0", "Bare\tX\t\t0\t0\t0",
                                              "Game\tX\tUDP/IPX\t100\t200\t5", "NETBIOS\t \tTCP\t137\t139\t0" }),
                  Rows(page));
        ASSERT_NE(nullptr, Probe(dialog).Rules().Entries());
        // The list is not kept in the order of the rows: Bare was added last and comes first, with
        // Game after it. The rows are sorted for display.
        EXPECT_STREQ("Bare", Probe(dialog).Rules().Entries()->name);
        EXPECT_STREQ("Game", Probe(dialog).Rules().Entries()->next->name);
        EXPECT_EQ(0, Probe(dialog).Rules().Entries()->builtIn);
    });
}

// All cases run in one dialog, so accepted rules pile up and a name that was accepted once would
// be refused later. Each case therefore has a name of its own, apart from the two that are meant
// to clash with the built-in NETBIOS.
TEST_F(PrioritiesPageTest, TheRuleDialogRefusesBadInputWithItsMessages)
{
    // One character over the limit of 127, and below it a name of exactly that length. Both
    // strings must outlive the table, which holds pointers into them.
    const std::string tooLong(128, 'n');
    const std::string longest(127, 'm');
    // One try at the rule dialog. An empty or duplicate name is cleared by the refusal, so
    // nameAfter is "" there; the other refusals leave the name as typed. An end port over 65535
    // gives the message about the start, as case p2 shows.
    struct Case {
        RuleInput input;
        const char* message;   // null: accepted
        const char* nameAfter;
    } cases[] = {
        { { "", COS_PROTO_TCP, "1", "2", "0" }, "Invalid application name!", "" },
        { { "NETBIOS", COS_PROTO_TCP, "1", "2", "0" }, "Application name already in use!", "" },
        { { "netbios", COS_PROTO_TCP, "1", "2", "0" }, "Application name already in use!", "" },
        { { tooLong.c_str(), COS_PROTO_TCP, "1", "2", "0" }, "Application name is too long (at most 127 characters)!", tooLong.c_str() },
        { { "a\\b", COS_PROTO_TCP, "1", "2", "0" }, "Application name must not contain a backslash (\\)!", "a\\b" },
        { { "p1", COS_PROTO_TCP, "65536", "65536", "0" }, "Port/Socket Start out of range!", "p1" },
        { { "p2", COS_PROTO_TCP, "1", "65536", "0" }, "Port/Socket Start out of range!", "p2" },
        { { "p3", COS_PROTO_TCP, "-1", "5", "0" }, "Port/Socket Start out of range!", "p3" },
        { { "p4", COS_PROTO_TCP, "10", "5", "0" }, "Port/Socket Start is greater than Port/Socket End!", "p4" },
        { { "p5", COS_PROTO_TCP, "1", "2", "9" }, "Priority out of range!", "p5" },
        { { "p6", COS_PROTO_TCP, "1", "2", "" }, "Priority out of range!", "p6" },
        { { "single", COS_PROTO_TCP, "7", "7", "3" }, nullptr, nullptr },
        { { "widest", COS_PROTO_IPX, "0", "65535", "7" }, nullptr, nullptr },
        { { "   ", COS_PROTO_UDP, " 12", "+13", "1" }, nullptr, nullptr },
        { { longest.c_str(), COS_PROTO_UDP, "1", "1", "0" }, nullptr, nullptr },
    };
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenPage(dialog);
        for (const Case& c : cases) {
            std::string nameAfter;
            // For an accepted input nameAfter stays empty, as AddRule fills it after a refusal and
            // not otherwise.
            std::vector<std::string> boxes = AddRule(dialog, c.input, &nameAfter);
            std::string what = std::string("name \"") + c.input.name + "\" start " + c.input.start;
            if (c.message) {
                EXPECT_EQ(std::vector<std::string> { c.message }, boxes) << what;
                EXPECT_EQ(c.nameAfter, nameAfter) << what;
                EXPECT_TRUE(m_ruleRefused) << what;
            } else {
                EXPECT_TRUE(boxes.empty()) << what;
                EXPECT_TRUE(HasRuleNamed(Probe(dialog).Rules(), c.input.name)) << what;
            }
        }
        // Only the accepted rules have rows, and their numbers as typed.
        std::vector<std::string> rows = Rows(page);
        // The two built-in rules and the four accepted ones: single, widest, the name of three
        // blanks, and the longest name.
        EXPECT_EQ(6u, rows.size());
        EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "single\tX\tTCP\t7\t7\t3"));
        EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "widest\tX\tIPX\t0\t65535\t7"));
        // A leading blank or plus sign is accepted in a port box, and the row shows the plain
        // number: " 12" becomes 12 and "+13" becomes 13. The blanks of the name are kept.
        EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "   \tX\tUDP\t12\t13\t1"));
    });
}

TEST_F(PrioritiesPageTest, TheRuleDialogShowsTheRuleAndMessagesComeFromIt)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenPage(dialog);
        DialogAction action("Application Information", [&](HWND rule) {
            // A new rule: empty name, no protocol, 0 to 0, priority 0, the eight priorities.
            EXPECT_EQ("", WindowText(GetDlgItem(rule, IDC_APP_NAME)));
            EXPECT_EQ("0", WindowText(GetDlgItem(rule, IDC_RANGE_START)));
            EXPECT_EQ("0", WindowText(GetDlgItem(rule, IDC_RANGE_END)));
            EXPECT_EQ("0", WindowText(GetDlgItem(rule, IDC_PRIORITY)));
            HWND priority = GetDlgItem(rule, IDC_PRIORITY);
            ASSERT_EQ(8, SendMessageA(priority, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < 8; ++i) {
                char item[8] = "";
                SendMessageA(priority, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
                EXPECT_EQ(std::to_string(i), item);
            }
            EXPECT_EQ(GetDlgItem(rule, IDOK), GetFocus());
            // The counterpart to a built-in rule, whose name box is read-only: a new rule's name
            // can be typed.
            EXPECT_FALSE(GetWindowLongA(GetDlgItem(rule, IDC_APP_NAME), GWL_STYLE) & ES_READONLY);

            // The refusal is a message box owned by the dialog, captioned with the program's name.
            UINT_PTR timer = SetTimer(nullptr, 0, 30, &NoteMessageBox);
            PressOk(rule);
            KillTimer(nullptr, timer);
            EXPECT_EQ(rule, t_boxOwner);
            EXPECT_EQ(AfxGetAppName(), t_boxCaption);
            SendMessageA(GetDlgItem(rule, IDCANCEL), BM_CLICK, 0, 0);
        });
        Click(page, IDC_COS_NEW);
        EXPECT_TRUE(action.Ran());
        EXPECT_EQ(BUILT_IN_ROWS, Rows(page)) << "Cancel changes nothing";
    });
}

TEST_F(PrioritiesPageTest, ABuiltInRuleCanOnlyChangeItsPriority)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenPage(dialog);
        SelectRow(page, "NETBIOS");
        DialogAction action("Application Information", [&](HWND rule) {
            EXPECT_EQ("NETBIOS", WindowText(GetDlgItem(rule, IDC_APP_NAME)));
            // The fixed parts are locked in two ways: text boxes are read-only and still show
            // their contents as usual, while the protocol check boxes are disabled.
            EXPECT_TRUE(GetWindowLongA(GetDlgItem(rule, IDC_APP_NAME), GWL_STYLE) & ES_READONLY);
            for (int id : { IDC_PROTO_TCP, IDC_PROTO_UDP, IDC_PROTO_IPX })
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(rule, id))) << id;
            EXPECT_EQ(BST_CHECKED, SendDlgItemMessageA(rule, IDC_PROTO_TCP, BM_GETCHECK, 0, 0));
            for (int id : { IDC_RANGE_START, IDC_RANGE_END })
                EXPECT_TRUE(GetWindowLongA(GetDlgItem(rule, id), GWL_STYLE) & ES_READONLY) << id;
            EXPECT_EQ("137", WindowText(GetDlgItem(rule, IDC_RANGE_START)));
            EXPECT_EQ("139", WindowText(GetDlgItem(rule, IDC_RANGE_END)));
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(rule, IDC_PRIORITY)));
            // Selects by index; the items are "0" to "7" in order, so index 4 is priority 4.
            SendDlgItemMessageA(rule, IDC_PRIORITY, CB_SETCURSEL, 4, 0);
            PressOk(rule);
        });
        Click(page, IDC_COS_EDIT);
        ASSERT_TRUE(action.Ran());
        EXPECT_EQ((std::vector<std::string> { "ALL-UDP\t \tUDP\t0\t65535\t0", "NETBIOS\t \tTCP\t137\t139\t4" }), Rows(page));
        // An edit leaves no row selected, so the row has to be selected again before Delete below.
        // Otherwise Delete would do nothing for want of a selection, which would prove nothing
        // about built-in rules.
        EXPECT_EQ(LB_ERR, Selection(page));

        // Delete does nothing to it, without a message.
        MessageBoxWatcher boxes;
        SelectRow(page, "NETBIOS");
        Click(page, IDC_COS_DELETE);
        EXPECT_EQ(2u, Rows(page).size());
        EXPECT_TRUE(boxes.Texts().empty());
    });
}

TEST_F(PrioritiesPageTest, EditingARuleKeepsItsNameAndSwitch)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenPage(dialog);
        AddRule(dialog, { "Game", COS_PROTO_TCP, "1", "2", "3" });
        SelectRow(page, "Game");
        Click(page, IDC_COS_OFF);
        // Switching a rule off clears the selection, and Edit needs the row selected again.
        SelectRow(page, "Game");
        DialogAction action("Application Information", [&](HWND rule) {
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(rule, IDC_PROTO_UDP)));
            // The null name leaves the name box alone, so the rule is changed in place and not
            // renamed.
            Fill(rule, { nullptr, COS_PROTO_UDP, "20", "30", "6" });
            PressOk(rule);
        });
        Click(page, IDC_COS_EDIT);
        ASSERT_TRUE(action.Ran());
        std::vector<std::string> rows = Rows(page);
        // The blank second column shows that the rule is still off, although a newly added rule
        // starts switched on.
        EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "Game\t \tUDP\t20\t30\t6"));
        // Still the two built-in rules and Game: the edit replaced the rule and added no second
        // one.
        EXPECT_EQ(3u, rows.size());
    });
}

TEST_F(PrioritiesPageTest, OnOffAndDeleteWorkOnTheSelectedRow)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenPage(dialog);
        // Nothing selected: nothing happens.
        for (int id : { IDC_COS_ON, IDC_COS_OFF, IDC_COS_DELETE })
            Click(page, id);
        EXPECT_EQ(BUILT_IN_ROWS, Rows(page));

        SelectRow(page, "ALL-UDP");
        Click(page, IDC_COS_ON);
        EXPECT_EQ("ALL-UDP\tX\tUDP\t0\t65535\t0", Rows(page)[0]);
        EXPECT_EQ(LB_ERR, Selection(page));
        // In the list ALL-UDP follows NETBIOS, the reverse of the order of the rows, hence the
        // step to next.
        EXPECT_EQ(1, Probe(dialog).Rules().Entries()->next->enabled) << "ALL-UDP";
        SelectRow(page, "ALL-UDP");
        Click(page, IDC_COS_OFF);
        EXPECT_EQ(BUILT_IN_ROWS, Rows(page));

        AddRule(dialog, { "B-rule", COS_PROTO_TCP, "1", "1", "0" });
        AddRule(dialog, { "C-rule", COS_PROTO_TCP, "2", "2", "0" });
        // Rows: ALL-UDP, B-rule, C-rule, NETBIOS. Deleting B selects C, now at B's place.
        SelectRow(page, "B-rule");
        Click(page, IDC_COS_DELETE);
        EXPECT_FALSE(HasRuleNamed(Probe(dialog).Rules(), "B-rule"));
        ASSERT_EQ(3u, Rows(page).size());
        // B-rule was at index 1. The selection stays at that index, which C-rule has moved up to.
        EXPECT_EQ(1, Selection(page));
        EXPECT_EQ("C-rule\tX\tTCP\t2\t2\t0", Rows(page)[1]);

        // Deleting the last row leaves no selection.
        AddRule(dialog, { "Z-rule", COS_PROTO_TCP, "3", "3", "0" });
        SelectRow(page, "Z-rule");
        Click(page, IDC_COS_DELETE);
        EXPECT_EQ(3u, Rows(page).size());
        EXPECT_EQ(LB_ERR, Selection(page));
    });
}

TEST_F(PrioritiesPageTest, CancelDiscardsEveryChangeAndOkStoresThem)
{
    // Stored before the dialog opens, so that both runs load it along with the built-in rules.
    StoreRule("Kept", 1, COS_PROTO_TCP, 5, 6, 1);
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenPage(dialog);
        AddRule(dialog, { "Dropped", COS_PROTO_TCP, "1", "1", "0" });
        Click(page, IDC_COS_DISABLED);
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        // Cancel has emptied the list by the time the message returns.
        EXPECT_EQ(nullptr, Probe(dialog).Rules().Entries());
    });
    std::vector<std::string> stored = ReadSubkeys(COS_KEY_PATH);
    // Not even the built-in rules were written: they had been on the page, but only an OK stores
    // them.
    EXPECT_EQ(std::vector<std::string> { "Kept" }, stored);
    // The click on "Disabled" changed the switch in memory; the registry never had the value and
    // still has none.
    EXPECT_TRUE(ReadValues(COS_KEY_PATH, "PriorityEnabled").empty());
    EXPECT_TRUE(DriverLogLines().empty()) << "Cancel tells the driver nothing";

    RunDialog([&](CDiagDialog& dialog) {
        OpenPage(dialog);
        AddRule(dialog, { "Added", COS_PROTO_UDP, "9", "9", "2" });
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    });
    stored = ReadSubkeys(COS_KEY_PATH);
    // Sorted first, so that the comparison does not depend on the order in which the subkeys are
    // read.
    std::sort(stored.begin(), stored.end());
    // OK writes the whole list: the added rule, the one stored before, and the built-in rules too,
    // which then have subkeys of their own.
    EXPECT_EQ((std::vector<std::string> { "ALL-UDP", "Added", "Kept", "NETBIOS" }), stored);
}

TEST_F(PrioritiesPageTest, AfterOkOrCancelHidTheDialogThePageShowsWhatIsStored)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenPage(dialog);
        // With this box checked, OK and Cancel hide the main dialog instead of ending it, so the
        // same page and rule list live on and can be looked at afterwards.
        SendDlgItemMessageA(dialog.m_hWnd, IDC_TRAY_CHECK, BM_SETCHECK, BST_CHECKED, 0);

        AddRule(dialog, { "Saved", COS_PROTO_TCP, "1", "1", "0" });
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(IsWindowVisible(dialog.m_hWnd));
        // The page still shows every rule, and the list holds them for a later OK.
        EXPECT_EQ(3u, Rows(page).size());
        EXPECT_TRUE(HasRuleNamed(Probe(dialog).Rules(), "Saved"));

        // Changes after that and a Cancel that hides again are discarded.
        AddRule(dialog, { "Unsaved", COS_PROTO_TCP, "2", "2", "0" });
        Click(page, IDC_COS_DISABLED);
        // Cancel goes back to what the last OK stored, not to the state at the opening: Saved
        // stays, Unsaved goes, and the switch returns to 1.
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        EXPECT_FALSE(HasRuleNamed(Probe(dialog).Rules(), "Unsaved"));
        EXPECT_TRUE(HasRuleNamed(Probe(dialog).Rules(), "Saved"));
        EXPECT_EQ(3u, Rows(page).size());
        EXPECT_EQ(1, Probe(dialog).Rules().Enabled());
        EXPECT_EQ(BST_CHECKED, SendDlgItemMessageA(page, IDC_COS_ENABLED, BM_GETCHECK, 0, 0));

        // A later OK stores no fewer rules than the page shows.
        SendDlgItemMessageA(dialog.m_hWnd, IDC_TRAY_CHECK, BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    });
    std::vector<std::string> stored = ReadSubkeys(COS_KEY_PATH);
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ((std::vector<std::string> { "ALL-UDP", "NETBIOS", "Saved" }), stored);
}

TEST_F(PrioritiesPageTest, TheRuleDialogIsOwnedByTheMainDialogAndBlocksIt)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenPage(dialog);
        SelectRow(page, "NETBIOS");
        for (int button : { IDC_COS_NEW, IDC_COS_EDIT }) {
            SCOPED_TRACE(button == IDC_COS_NEW ? "New" : "Edit");
            HWND owner = nullptr;
            // Starts as true, so the check below can succeed only if the action really found the
            // main dialog disabled.
            bool mainEnabled = true;
            DialogAction action("Application Information", [&](HWND rule) {
                // The owner has to be the top-level main dialog and not the page, because a modal
                // dialog disables the window that owns it. With that window disabled, none of the
                // controls inside it can be clicked.
                owner = GetWindow(rule, GW_OWNER);
                // No click reaches the page's Delete or the main dialog's
                // Cancel while their top-level window is disabled.
                mainEnabled = IsWindowEnabled(dialog.m_hWnd);
                SendMessageA(GetDlgItem(rule, IDCANCEL), BM_CLICK, 0, 0);
            });
            SelectRow(page, "NETBIOS");
            Click(page, button);
            ASSERT_TRUE(action.Ran());
            EXPECT_EQ(dialog.m_hWnd, owner);
            EXPECT_FALSE(mainEnabled);
            EXPECT_TRUE(IsWindowEnabled(dialog.m_hWnd)) << "enabled again when the rule dialog closes";
        }
        EXPECT_EQ(BUILT_IN_ROWS, Rows(page));
    });
}

TEST_F(PrioritiesPageTest, EachOpeningStartsFromTheRegistry)
{
    // The first opening switches prioritisation off, adds a rule, and cancels.
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenPage(dialog);
        Click(page, IDC_COS_DISABLED);
        AddRule(dialog, { "Dropped", COS_PROTO_TCP, "1", "1", "0" });
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    // The next one in the same process shows what is stored, and its OK
    // stores and sends exactly that.
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenPage(dialog);
        EXPECT_EQ(BST_CHECKED, SendDlgItemMessageA(page, IDC_COS_ENABLED, BM_GETCHECK, 0, 0));
        EXPECT_EQ(1, Probe(dialog).Rules().Enabled());
        EXPECT_EQ(BUILT_IN_ROWS, Rows(page));
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    });
    // The value did not exist before. The switch counts as on when it is missing, and OK writes
    // that 1 out and sends it to the driver.
    EXPECT_EQ((RegValue { REG_DWORD, "1" }), ReadValues(COS_KEY_PATH)["PriorityEnabled"]);
    EXPECT_EQ(1, DriverEnabled());
    std::vector<std::string> stored = ReadSubkeys(COS_KEY_PATH);
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ((std::vector<std::string> { "ALL-UDP", "NETBIOS" }), stored);
}

// Registry key names ignore case, also for letters outside A to Z, and each rule is stored under
// its name. If both spellings were accepted, they would share one key and the second rule would
// overwrite the first.
TEST_F(PrioritiesPageTest, NamesTheRegistryTakesAsOneAreRefused)
{
    // The same word in capitals and small letters of the ANSI code page.
    char upper[32] = "", lower[32] = "";
    // Converted at run time, as the byte for an accented letter depends on the ANSI code page of
    // the system. In code page 1252 the two first letters are C9 and E9. The length of -1 includes
    // the terminating null.
    WideCharToMultiByte(CP_ACP, 0, L"\u00C9TAPE", -1, upper, sizeof upper, nullptr, nullptr);
    WideCharToMultiByte(CP_ACP, 0, L"\u00E9tape", -1, lower, sizeof lower, nullptr, nullptr);
    RunDialog([&](CDiagDialog& dialog) {
        OpenPage(dialog);
        EXPECT_TRUE(AddRule(dialog, { upper, COS_PROTO_TCP, "1", "1", "0" }).empty());
        EXPECT_EQ(std::vector<std::string> { "Application name already in use!" },
                  AddRule(dialog, { lower, COS_PROTO_UDP, "2", "2", "1" }));
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    });
    // A stored rule has five values. Protocol 1 is the TCP of the first rule, so nothing of the
    // refused UDP rule has reached the key.
    EXPECT_EQ(5u, ReadValues(std::string(COS_KEY_PATH) + "\\" + upper).size());
    EXPECT_EQ((RegValue { REG_DWORD, "1" }), ReadValues(std::string(COS_KEY_PATH) + "\\" + upper)["Protocol"]);
}

TEST_F(PrioritiesPageTest, AFailedOkSaysWhatFailedAndKeepsTheDialogAsTheUserLeftIt)
{
    // Windows refuses to create a lasting subkey below a volatile key. Storing any rule therefore
    // fails, while values in the key itself can still be written, such as the one that makes the
    // page appear.
    ASSERT_TRUE(MakeVolatileCosKey());
    SetDwordAt(COS_KEY_PATH, "ShowPriority", 1);

    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenPage(dialog);
        AddRule(dialog, { "Game", COS_PROTO_UDP, "7", "8", "5" });
        Click(page, IDC_COS_DISABLED);
        // Taken before the OK, to compare the page with afterwards.
        std::vector<std::string> rows = Rows(page);

        MessageBoxWatcher boxes;
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
        // Several rules fail, but their messages are gathered into a single box; the two checks
        // below look for an added rule and a built-in one in the same text.
        ASSERT_EQ(1u, boxes.Texts().size());
        const std::string& text = boxes.Texts()[0];
        EXPECT_NE(std::string::npos, text.find("Could not store the rule \"Game\": ")) << text;
        EXPECT_NE(std::string::npos, text.find("Could not store the rule \"NETBIOS\": ")) << text;

        EXPECT_TRUE(IsWindowVisible(dialog.m_hWnd)) << "the dialog stays open";
        EXPECT_TRUE(dialog.IsModalLoopRunning());
        EXPECT_EQ(rows, Rows(page));
        EXPECT_EQ(BST_CHECKED, SendDlgItemMessageA(page, IDC_COS_DISABLED, BM_GETCHECK, 0, 0));
        EXPECT_EQ(0, Probe(dialog).Rules().Enabled());
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
}

// Runs the same steps with and without write access. The rows, the silent OK and what the driver
// receives must be the same; just the controls and the note about rights differ.
TEST_F(PrioritiesPageTest, AUserWhoMayNotWriteSeesTheStoredRulesAndOkGivesThemToTheDriverAsTheyAre)
{
    const int EDITING_CONTROLS[] = { IDC_COS_ENABLED, IDC_COS_DISABLED, IDC_COS_NEW, IDC_COS_EDIT,
                                     IDC_COS_DELETE,  IDC_COS_ON,       IDC_COS_OFF };
    for (bool mayWrite : { false, true }) {
        SCOPED_TRACE(mayWrite ? "a user who may write" : "a user who may only read");
        // Clears what the driver recorded in the pass before, so the table checked below can only
        // come from this pass.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\kr220ctl");
        // The rule and the switch have to be stored before the key is made read-only.
        StoreRule("Game", 1, COS_PROTO_TCP, 600, 610, 5);
        m_cos.SetDword("PriorityEnabled", 1);
        // Held by pointer so that the restriction can be lifted in the middle of the loop, before
        // the key is cleared for the next pass.
        std::unique_ptr<ReadOnlyKey> readOnly;
        if (!mayWrite) {
            readOnly = std::make_unique<ReadOnlyKey>(COS_KEY_PATH);
            ASSERT_TRUE(readOnly->Applied());
        }
        RunDialog([&](CDiagDialog& dialog) {
            HWND page = OpenPage(dialog);
            ASSERT_NE(nullptr, page);
            EXPECT_EQ((std::vector<std::string> { BUILT_IN_ROWS[0], "Game\tX\tTCP\t600\t610\t5", BUILT_IN_ROWS[1] }),
                      Rows(page));
            for (int id : EDITING_CONTROLS)
                EXPECT_EQ(mayWrite, IsWindowEnabled(GetDlgItem(page, id)) != FALSE) << "control " << id;
            HWND note = GetDlgItem(page, IDC_COS_RIGHTS);
            EXPECT_EQ(!mayWrite, IsWindowVisible(note) != FALSE);
            EXPECT_EQ("Changes to the priorities need administrator rights.", WindowText(note));

            MessageBoxWatcher boxes;
            SendMessageA(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(boxes.Texts().empty());
        });
        // The stored rule reaches the driver, never an empty table.
        EXPECT_EQ((std::vector<std::string> { "1 600 610 5", "end" }), DriverTable());
        // The table line above it reads protocol, first port, last port, priority. The built-in
        // rules are switched off and give no line.
        EXPECT_EQ(1, DriverEnabled());
        readOnly.reset();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, COS_KEY_PATH);
        // The deletion took this value along, and the next pass needs it for the page to appear.
        m_cos.SetDword("ShowPriority", 1);
    }
}

TEST_F(PrioritiesPageTest, ThePageCountsTheStoredRulesItCannotShow)
{
    const std::string cos = std::string(COS_KEY_PATH) + "\\";
    struct Case {
        // Each step adds to what the steps before have stored and nothing is removed, so the
        // expected count goes 0, 1, 2. The first step stores nothing and the note must be empty.
        std::function<void()> store;   // one more subkey the page cannot show
        const char* note;
    } cases[] = {
        { [] {}, "" },
        { [&] { StoreRule("Backwards", 1, COS_PROTO_TCP, 9, 8, 1); },
          "1 stored rule cannot be shown here and is left as it is." },
        { [&] {
              HKEY key;
              // Created with the wide-character call, so the Greek letter reaches the registry
              // without a conversion to the ANSI code page. The key is also left without any
              // values.
              RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Dravanta\\CoS\\\u03A9mega", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr);
              RegCloseKey(key);
          },
          "2 stored rules cannot be shown here and are left as they are." },
    };
    for (const Case& c : cases) {
        c.store();
        RunDialog([&](CDiagDialog& dialog) {
            HWND page = OpenPage(dialog);
            EXPECT_EQ(c.note, WindowText(GetDlgItem(page, IDC_COS_SKIPPED)));
        });
    }
}

TEST_F(PrioritiesPageTest, AfterAnOkTheDriverRefusedTheMessageSaysWhatIsStoredAndCancelKeepsIt)
{
    RunDialog([&](CDiagDialog& dialog) {
        OpenPage(dialog);
        AddRule(dialog, { "Game", COS_PROTO_UDP, "7", "8", "5" });
        MessageBoxWatcher boxes;
        // Makes the simulated driver refuse this command. It is set after the rule has been added
        // and removed right after the OK, so that no other step or test meets the refusal.
        SetEnvironmentVariableA("KR220CTL_REFUSE", "SET_TABLE");
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
        SetEnvironmentVariableA("KR220CTL_REFUSE", nullptr);
        ASSERT_EQ(1u, boxes.Texts().size());
        const std::string& text = boxes.Texts()[0];
        EXPECT_NE(std::string::npos, text.find("The driver refused the priority rules")) << text;
        EXPECT_NE(std::string::npos,
                  text.find("The rules and the prioritisation switch are stored as you see them; Cancel does not undo that."))
            << text;
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    // The rules are stored before the driver is told, so the refusal comes too late to stop the
    // storing. All five values of the rule are there, and Cancel does not remove them.
    EXPECT_EQ(5u, ReadValues(std::string(COS_KEY_PATH) + "\\Game").size()) << "Cancel left the stored rule";
}

// The driver's table holds 255 entries. While the switched-on rules make
// more, the page says so under the list; OK gives the driver the first 255
// and says how many of them it got.
TEST_F(PrioritiesPageTest, EntriesBeyondTheDriversTableAreToldOnThePageAndByOk)
{
    // Fills the table to exactly its limit with one entry for each rule. The port ranges do not
    // overlap: R000 has 1000 to 1002, R001 has 1010 to 1012, and R254 has 3540 to 3542.
    for (DWORD i = 0; i < 255; ++i) {
        char name[16];
        snprintf(name, sizeof name, "R%03lu", static_cast<unsigned long>(i));
        StoreRule(name, 1, COS_PROTO_TCP, 1000 + i * 10, 1000 + i * 10 + 2, 3);
    }
    StoreRule("Extra", 0, COS_PROTO_TCP | COS_PROTO_UDP, 50, 60, 4);   // two entries when on
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenPage(dialog);
        auto note = [page] { return WindowText(GetDlgItem(page, IDC_COS_DRIVER_LIMIT)); };
        EXPECT_EQ("", note());
        // Selected anew before every click, as On and Off clear the selection.
        SelectRow(page, "Extra");
        Click(page, IDC_COS_ON);
        // The rule Extra covers two protocols and needs an entry for each, so switching it on
        // takes the count from 255 to 257.
        EXPECT_EQ("Only 255 of the 257 switched-on entries can reach the driver.", note());
        SelectRow(page, "Extra");
        Click(page, IDC_COS_OFF);
        EXPECT_EQ("", note());
        SelectRow(page, "Extra");
        Click(page, IDC_COS_ON);

        MessageBoxWatcher boxes;
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
        // The note on the page is no obstacle to OK: the rules are given to the driver as far as
        // they fit, and the message then tells how many did.
        EXPECT_EQ((std::vector<std::string> { "The driver's table holds 255 entries: only 255 of the 257 entries "
                                              "that the switched-on rules make were given to it." }),
                  boxes.Texts());
    });
    std::vector<std::string> table = DriverTable();
    // The 255 entries and the closing "end" line.
    ASSERT_EQ(256u, table.size());
    EXPECT_EQ("end", table.back());
}

TEST_F(PrioritiesPageTest, ButtonsDisabledForAUserWhoMayOnlyReadHandTheFocusOn)
{
    // The page shows the rules again, as the dialog has it do after an OK
    // or a Cancel that hid it, while a button has the focus and the user may
    // now only read: the focus moves on from the buttons that go.
    const int TAB_ROW = -1;   // the sheet's tab row, which Tab reaches after the page's last button
    // The first case is the control: with write access New stays enabled and keeps the focus. The
    // list stays usable for a reader, so it keeps the focus as well.
    struct Case {
        int focused;
        bool mayWrite;
        int expectedFocus;
    } cases[] = {
        { IDC_COS_NEW, true, IDC_COS_NEW },
        { IDC_COS_NEW, false, TAB_ROW },
        { IDC_COS_OFF, false, TAB_ROW },
        { IDC_COS_LIST, false, IDC_COS_LIST },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.focused) + (c.mayWrite ? ", a user who may write" : ", a user who may only read"));
        RunDialog([&](CDiagDialog& dialog) {
            HWND page = OpenPage(dialog);
            HWND focused = GetDlgItem(page, c.focused);
            // With TRUE as the last parameter the message takes a window handle. It moves the
            // focus as the dialog manager does, so the default button is kept in step, which a
            // plain SetFocus would not do.
            SendMessageA(dialog.m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focused), TRUE);
            ASSERT_EQ(focused, GetFocus());
            // Declared inside the run, so the restriction ends with it and does not reach the next
            // case.
            std::unique_ptr<ReadOnlyKey> readOnly;
            if (!c.mayWrite)
                readOnly = std::make_unique<ReadOnlyKey>(COS_KEY_PATH);
            // The page was opened while the key could still be written. Freeing and loading the
            // rules reads the registry again under the new rights, and ShowRules then brings the
            // controls in line with the result.
            Probe(dialog).Rules().FreePriorities();
            Probe(dialog).Rules().LoadPriorities();
            Probe(dialog).PriorityPage().ShowRules();
            EXPECT_EQ(c.mayWrite, IsWindowEnabled(GetDlgItem(page, IDC_COS_NEW)) != FALSE);
            HWND expected = c.expectedFocus == TAB_ROW ? Probe(dialog).Sheet().GetTabControl()
                                                       : GetDlgItem(page, c.expectedFocus);
            // A window that is disabled while it has the focus does not pass it on by itself, and
            // the keyboard would be left with a dead control. Hence the focus is checked and not
            // just the disabled state.
            EXPECT_EQ(expected, GetFocus()) << "the focus is on control " << GetDlgCtrlID(GetFocus());
        });
    }
}
