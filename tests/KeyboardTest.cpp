// The main dialog worked with the keyboard alone: real key input, typed from
// a second thread while the dialog's own modal loop handles it, and the focus
// read back as the system keeps it. Tab and Shift+Tab reach every control of
// the dialog and of the page on top, Ctrl+Tab and Ctrl+Shift+Tab switch
// pages, mnemonics work, Enter is OK and Esc is Cancel, also after a
// diagnostic run started and stopped from the keyboard.
#include "DialogFixture.h"
#include "PriorityStore.h"
#include "resource.h"
#include <atomic>
#include <cstring>
#include <set>
#include <sstream>
#include <thread>

namespace {

// A message to a window of the dialog's thread that gives up when that
// thread no longer answers (the dialog ended meanwhile).
LRESULT Ask(HWND window, UINT message, WPARAM w = 0, LPARAM l = 0)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, w, l, SMTO_NORMAL, 5000, &result);
    return static_cast<LRESULT>(result);
}

// "ListBox 8195": a control as a reader of a failure sees it. Read without
// sending messages, so it works from the typing thread.
std::string Name(HWND control)
{
    if (!control)
        return "(none)";
    char className[64] = "";
    GetClassNameA(control, className, sizeof className);
    std::ostringstream out;
    out << className << " " << GetDlgCtrlID(control);
    return out.str();
}

std::vector<std::string> Names(const std::vector<HWND>& controls)
{
    std::vector<std::string> names;
    for (HWND control : controls)
        names.push_back(Name(control));
    return names;
}

std::string Join(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Types at the dialog that runs on the thread uiThread, as a user does.
class Typist {
public:
    Typist(DWORD uiThread, HWND dialog, HWND sheet) : m_uiThread(uiThread), m_dialog(dialog), m_sheet(sheet) {}

    // Presses key with the modifiers held down (VK_CONTROL, VK_SHIFT, VK_MENU).
    void Press(WORD key, std::initializer_list<WORD> modifiers = {})
    {
        std::vector<INPUT> inputs;
        auto add = [&](WORD vk, DWORD flags) {
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = vk;
            input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
            input.ki.dwFlags = flags;
            inputs.push_back(input);
        };
        for (WORD modifier : modifiers)
            add(modifier, 0);
        add(key, 0);
        add(key, KEYEVENTF_KEYUP);
        for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
            add(*it, KEYEVENTF_KEYUP);
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    }

    HWND Focus() const
    {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        GetGUIThreadInfo(m_uiThread, &info);
        return info.hwndFocus;
    }
    // Presses key and waits until the focus has left the control it was on
    // and the dialog's thread has done what the key set off.
    HWND PressAndFollowFocus(WORD key, std::initializer_list<WORD> modifiers = {})
    {
        HWND before = Focus();
        Press(key, modifiers);
        WaitFor([&] { return Focus() != before; });
        Settle();
        return Focus();
    }
    // Waits until the dialog's thread takes messages again: it has finished
    // handling the key it is on, or waits in the loop of a dialog the key
    // opened.
    void Settle() { Ask(m_dialog, WM_NULL); }
    // Gives control the focus the way the dialog itself moves it.
    void Place(HWND control)
    {
        Ask(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
        WaitFor([&] { return Focus() == control; });
    }

    int PageIndex() const { return static_cast<int>(Ask(TabRow(), TCM_GETCURSEL)); }
    int PageCount() const { return static_cast<int>(Ask(TabRow(), TCM_GETITEMCOUNT)); }
    HWND Page() const { return reinterpret_cast<HWND>(Ask(m_sheet, PSM_GETCURRENTPAGEHWND)); }
    void ShowPage(int index)
    {
        Ask(m_sheet, PSM_SETCURSEL, static_cast<WPARAM>(index));
        WaitFor([&] { return PageIndex() == index; });
    }
    // Presses key and waits until another page is on top.
    int PressAndFollowPage(WORD key, std::initializer_list<WORD> modifiers)
    {
        int before = PageIndex();
        Press(key, modifiers);
        WaitFor([&] { return PageIndex() != before; });
        return PageIndex();
    }

    bool DialogEnded() const { return !IsWindow(m_dialog) || !IsWindowVisible(m_dialog); }

    HWND Dialog() const { return m_dialog; }
    HWND AdapterList() const { return FindWindowExA(m_dialog, nullptr, "ListBox", nullptr); }
    HWND TabRow() const { return reinterpret_cast<HWND>(Ask(m_sheet, PSM_GETTABCONTROL)); }

private:
    DWORD m_uiThread;
    HWND m_dialog;
    HWND m_sheet;
};

bool Shows(HWND window)
{
    return IsWindowVisible(window) && IsWindowEnabled(window);
}

// Every control Tab must reach: shown, enabled (with every window around it)
// and a tab stop, in the dialog and in the page on top. Windows that only
// hold other controls (the sheet, the pages) are passed through.
void CollectTabStops(HWND parent, std::vector<HWND>& stops)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!Shows(child))
            continue;
        if (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            CollectTabStops(child, stops);
        else if (GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP)
            stops.push_back(child);
    }
}

std::vector<HWND> TabStops(HWND dialog)
{
    std::vector<HWND> stops;
    CollectTabStops(dialog, stops);
    return stops;
}

// The key of a mnemonic ("&Open" gives 'O'; "&&" is a plain ampersand), or 0.
char MnemonicOf(const std::string& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return static_cast<char>(toupper(static_cast<unsigned char>(text[i + 1])));
        ++i;
    }
    return 0;
}

bool IsLabel(HWND control)
{
    char className[32] = "";
    GetClassNameA(control, className, sizeof className);
    LONG style = GetWindowLongA(control, GWL_STYLE);
    return _stricmp(className, "Static") == 0 ||
           (_stricmp(className, "Button") == 0 && (style & BS_TYPEMASK) == BS_GROUPBOX);
}

// Where a mnemonic leads: a label's to the tab stop that follows it, any
// other control's to the control itself.
HWND MnemonicTarget(HWND control)
{
    if (!IsLabel(control))
        return control;
    for (HWND next = GetWindow(control, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
        if (Shows(next) && (GetWindowLongA(next, GWL_STYLE) & WS_TABSTOP))
            return next;
    }
    return nullptr;
}

// One run of the main dialog, typed at from a second thread. The script's
// findings are read on the test's thread once the dialog has ended.
struct TypingRun {
    CDiagDialog* dialog;
    std::function<void(Typist&)> script;
    std::thread typing;
    std::atomic<bool> finished { false };
};
thread_local TypingRun* t_typingRun = nullptr;

// Cancels every dialog of this thread but the main one (one that a key
// opened and the script left open), so that the main dialog's run can end.
BOOL CALLBACK CancelOtherDialog(HWND window, LPARAM mainDialog)
{
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    if (window != reinterpret_cast<HWND>(mainDialog) && strcmp(className, "#32770") == 0 && IsWindowVisible(window))
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

void CALLBACK TypingTick(HWND, UINT, UINT_PTR, DWORD)
{
    TypingRun* run = t_typingRun;
    if (!run || !run->dialog->m_hWnd || !IsWindowVisible(run->dialog->m_hWnd))
        return;
    if (!run->typing.joinable()) {
        SetForegroundWindow(run->dialog->m_hWnd);
        run->typing = std::thread([run, thread = GetCurrentThreadId()] {
            Typist typist(thread, run->dialog->m_hWnd, SheetOf(*run->dialog));
            run->script(typist);
            run->finished = true;
        });
    } else if (run->finished && run->dialog->IsModalLoopRunning()) {
        // Ended as Cancel ends it, so that it lets go of the rules; with the
        // tray box clear, so that Cancel ends the run and does not hide it.
        EnumThreadWindows(GetCurrentThreadId(), &CancelOtherDialog, reinterpret_cast<LPARAM>(run->dialog->m_hWnd));
        CheckDlgButton(run->dialog->m_hWnd, IDC_TRAY_CHECK, BST_UNCHECKED);
        SendMessageA(run->dialog->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    }
}

class KeyboardTest : public DialogFixture {
protected:
    void SetUp() override
    {
        // Every page there is: General, Diagnostics, Priorities and the
        // real plug-in's "Addresses" (the machine's loopback adapter is
        // always there), each with controls of its own.
        SetNicDlls("KR220NIC.DLL");
        m_cos.SetDword("ShowPriority", 1);
    }

    ScratchRegistryKey m_cos { COS_KEY_PATH };

    // Runs a new main dialog while script types at it; returns DoModal's result.
    INT_PTR RunTyping(const std::function<void(Typist&)>& script)
    {
        CAdapterSet adapters;
        auto* dialog = new CDiagDialog(nullptr, adapters);
        TypingRun run { dialog, script, {}, {} };
        t_typingRun = &run;
        UINT_PTR timer = SetTimer(nullptr, 0, 30, &TypingTick);
        INT_PTR result = dialog->DoModal();
        KillTimer(nullptr, timer);
        if (run.typing.joinable())
            run.typing.join();
        t_typingRun = nullptr;
        EXPECT_TRUE(run.finished) << "the dialog did not open";
        delete dialog;
        return result;
    }
};

} // namespace

TEST_F(KeyboardTest, TabAndShiftTabReachEveryControlOfTheDialogAndThePageOnTop)
{
    // The controls of each page round, by name, read while the dialog runs.
    struct PageRound {
        int page;
        std::vector<std::string> stops;
        std::vector<std::string> forward;
        std::vector<std::string> backward;
    };
    std::vector<PageRound> rounds;
    std::string openedOn;
    RunTyping([&](Typist& typist) {
        openedOn = Name(typist.Focus());
        for (int page = 0; page < typist.PageCount(); ++page) {
            typist.ShowPage(page);
            std::vector<HWND> stops = TabStops(typist.Dialog());
            PageRound round { page, Names(stops), {}, {} };
            typist.Place(stops.front());
            // As many presses as there are stops: the focus must come round.
            for (size_t i = 0; i < stops.size(); ++i)
                round.forward.push_back(Name(typist.PressAndFollowFocus(VK_TAB)));
            for (size_t i = 0; i < stops.size(); ++i)
                round.backward.push_back(Name(typist.PressAndFollowFocus(VK_TAB, { VK_SHIFT })));
            rounds.push_back(round);
        }
    });

    // The dialog opens on the adapter list, the first control from the top.
    EXPECT_EQ("ListBox 8195", openedOn);
    ASSERT_EQ(4u, rounds.size());
    for (const PageRound& round : rounds) {
        SCOPED_TRACE("page " + std::to_string(round.page) + ", tab stops " + Join(round.stops));
        std::set<std::string> expected(round.stops.begin(), round.stops.end());
        std::set<std::string> reached(round.forward.begin(), round.forward.end());
        EXPECT_EQ(expected, reached) << "Tab reached: " << Join(round.forward);
        EXPECT_EQ(round.stops.front(), round.forward.back()) << Join(round.forward);
        // Shift+Tab goes the same way back.
        std::vector<std::string> back(round.forward.rbegin() + 1, round.forward.rend());
        back.push_back(round.forward.back());
        EXPECT_EQ(Join(back), Join(round.backward));
    }
}

TEST_F(KeyboardTest, CtrlTabAndCtrlShiftTabSwitchPagesWhereverTheFocusIs)
{
    std::vector<std::string> places;
    std::vector<std::vector<int>> seen;
    RunTyping([&](Typist& typist) {
        HWND logView = nullptr;
        typist.ShowPage(1);
        logView = FindWindowExA(typist.Page(), nullptr, "RICHEDIT", nullptr);
        for (HWND focus : { typist.AdapterList(), typist.TabRow(), logView }) {
            typist.ShowPage(focus == logView ? 1 : 0);
            typist.Place(focus);
            places.push_back(Name(typist.Focus()));
            std::vector<int> pages;
            for (int i = 0; i < 4; ++i)
                pages.push_back(typist.PressAndFollowPage(VK_TAB, { VK_CONTROL }));
            for (int i = 0; i < 4; ++i)
                pages.push_back(typist.PressAndFollowPage(VK_TAB, { VK_CONTROL, VK_SHIFT }));
            seen.push_back(pages);
        }
    });
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ((std::vector<int> { 1, 2, 3, 0, 3, 2, 1, 0 }), seen[0]) << places[0];
    EXPECT_EQ((std::vector<int> { 1, 2, 3, 0, 3, 2, 1, 0 }), seen[1]) << places[1];
    EXPECT_EQ((std::vector<int> { 2, 3, 0, 1, 0, 3, 2, 1 }), seen[2]) << places[2];
}

TEST_F(KeyboardTest, EnterIsOkAndEscIsCancelWhereverTheFocusIs)
{
    // Where the focus is: a control of the dialog, the tab row, controls of
    // the program's pages, a control of the plug-in's page.
    enum Place { ADAPTER_LIST, TAB_ROW, DIAGNOSTICS_LOG, RULE_LIST, PLUGIN_PAGE_LIST };
    struct Case {
        Place place;
        WORD key;
        INT_PTR expected;
    } cases[] = {
        { ADAPTER_LIST, VK_RETURN, IDOK },     { ADAPTER_LIST, VK_ESCAPE, IDCANCEL },
        { TAB_ROW, VK_RETURN, IDOK },          { TAB_ROW, VK_ESCAPE, IDCANCEL },
        { DIAGNOSTICS_LOG, VK_RETURN, IDOK },  { DIAGNOSTICS_LOG, VK_ESCAPE, IDCANCEL },
        { RULE_LIST, VK_RETURN, IDOK },        { RULE_LIST, VK_ESCAPE, IDCANCEL },
        { PLUGIN_PAGE_LIST, VK_RETURN, IDOK }, { PLUGIN_PAGE_LIST, VK_ESCAPE, IDCANCEL },
    };
    for (const Case& c : cases) {
        std::string focus;
        bool ended = false;
        INT_PTR result = RunTyping([&](Typist& typist) {
            HWND target = nullptr;
            switch (c.place) {
            case ADAPTER_LIST: target = typist.AdapterList(); break;
            case TAB_ROW: target = typist.TabRow(); break;
            case DIAGNOSTICS_LOG:
                typist.ShowPage(1);
                target = FindWindowExA(typist.Page(), nullptr, "RICHEDIT", nullptr);
                break;
            case RULE_LIST:
                typist.ShowPage(2);
                target = GetDlgItem(typist.Page(), IDC_COS_LIST);
                break;
            case PLUGIN_PAGE_LIST:
                typist.ShowPage(typist.PageCount() - 1);
                target = FindWindowExA(typist.Page(), nullptr, "ListBox", nullptr);
                break;
            }
            typist.Place(target);
            focus = Name(typist.Focus());
            typist.Press(c.key);
            ended = WaitFor([&] { return typist.DialogEnded(); });
        });
        SCOPED_TRACE(std::string(c.key == VK_RETURN ? "Enter" : "Esc") + " with the focus on " + focus);
        EXPECT_TRUE(ended);
        EXPECT_EQ(c.expected, result);
    }
}

TEST_F(KeyboardTest, MnemonicsLeadToTheirControls)
{
    struct Press {
        std::string control;
        char key;
        std::string expected;
        std::string reached;
    };
    std::vector<Press> presses;
    RunTyping([&](Typist& typist) {
        for (int page = 0; page < typist.PageCount(); ++page) {
            typist.ShowPage(page);
            for (HWND parent : { typist.Dialog(), typist.Page() }) {
                for (HWND control = GetWindow(parent, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
                    char key = MnemonicOf(WindowText(control));
                    if (!key || !Shows(control))
                        continue;
                    typist.Place(typist.AdapterList());
                    HWND reached = typist.PressAndFollowFocus(static_cast<WORD>(key), { VK_MENU });
                    if (reached && !IsChild(typist.Dialog(), reached)) {
                        // The control opened a dialog of its own: close it with Esc.
                        typist.Press(VK_ESCAPE);
                        WaitFor([&] { return IsChild(typist.Dialog(), typist.Focus()); });
                        typist.Settle();
                        reached = typist.Focus();
                    }
                    presses.push_back({ Name(control) + " \"" + WindowText(control) + "\"", key,
                                        Name(MnemonicTarget(control)), Name(reached) });
                }
            }
        }
    });
    // The Priorities page has seven, the plug-in's page three.
    EXPECT_GE(presses.size(), 10u);
    for (const Press& press : presses)
        EXPECT_EQ(press.expected, press.reached) << "Alt+" << press.key << " for " << press.control;
}

TEST_F(KeyboardTest, SpaceTicksTheTrayBoxAndEnterAndEscThenHideToTheTray)
{
    struct Step {
        const char* what;
        bool done;
    };
    std::vector<Step> steps;
    INT_PTR result = RunTyping([&](Typist& typist) {
        HWND dialog = typist.Dialog();
        HWND box = GetDlgItem(dialog, IDC_TRAY_CHECK);
        auto reopen = [&] {
            // The icon's double click, as the notification area sends it.
            PostMessageA(dialog, WM_TRAY_CALLBACK, IDR_TRAY, WM_LBUTTONDBLCLK);
            steps.push_back({ "reopened in front", WaitFor([&] {
                                   return IsWindowVisible(dialog) && GetForegroundWindow() == dialog;
                               }) });
            typist.Place(box);
        };
        typist.Place(box);
        typist.Press(VK_SPACE);
        steps.push_back({ "Space ticks the box", WaitFor([&] { return Ask(box, BM_GETCHECK) == BST_CHECKED; }) });
        for (WORD key : { VK_RETURN, VK_ESCAPE }) {
            typist.Press(key);
            steps.push_back({ key == VK_RETURN ? "Enter hides" : "Esc hides",
                              WaitFor([&] { return !IsWindowVisible(dialog); }) });
            reopen();
        }
        typist.Press(VK_SPACE);
        steps.push_back({ "Space clears the box", WaitFor([&] { return Ask(box, BM_GETCHECK) == BST_UNCHECKED; }) });
        typist.Press(VK_ESCAPE);
        steps.push_back({ "Esc ends the run", WaitFor([&] { return typist.DialogEnded(); }) });
    });
    ASSERT_EQ(7u, steps.size());
    for (const Step& step : steps)
        EXPECT_TRUE(step.done) << step.what;
    EXPECT_EQ(IDCANCEL, result);
}

TEST_F(KeyboardTest, TheKeyboardStaysWithTheDialogThroughATestRun)
{
    // A run started with Space on "Test Chip" that passes, fails, or is
    // stopped with Space on "Stop Testing" (its one test is long enough to be
    // stopped); then Tab, Ctrl+Tab and Enter or Esc, as they work before it.
    enum Outcome { PASSED, FAILED, STOPPED };
    struct Case {
        Outcome outcome;
        const char* test;
        const char* log;
        WORD key;
        INT_PTR expected;
    } cases[] = {
        { PASSED, "test=7:0\n", "Diagnostic test passed.", VK_RETURN, IDOK },
        { PASSED, "test=7:0\n", "Diagnostic test passed.", VK_ESCAPE, IDCANCEL },
        { FAILED, "test=7:9\n", "", VK_RETURN, IDOK },
        { FAILED, "test=7:9\n", "", VK_ESCAPE, IDCANCEL },
        { STOPPED, "test=7:0:3000\ntest=8:0\n", "Diagnostic test aborted.", VK_RETURN, IDOK },
        { STOPPED, "test=7:0:3000\ntest=8:0\n", "Diagnostic test aborted.", VK_ESCAPE, IDCANCEL },
    };
    SetNicDlls("SIMA.DLL");
    for (const Case& c : cases) {
        SetScenario("SIMA", std::string("adapter=A\n") + c.test);
        struct Seen {
            std::string duringRun = "(not seen)";
            std::string afterRun;
            std::string log;
            std::string afterTab;
            int pageAfterCtrlTab = -1;
            bool ended = false;
        } seen;
        INT_PTR result = RunTyping([&](Typist& typist) {
            typist.ShowPage(1);
            HWND page = typist.Page();
            HWND start = GetDlgItem(page, IDC_TEST_CHIP);
            HWND stop = GetDlgItem(page, IDC_STOP_TESTING);
            HWND log = GetDlgItem(page, IDC_TEST_LOG);
            typist.Place(start);
            typist.Press(VK_SPACE);
            if (c.outcome == STOPPED) {
                WaitFor([&] { return IsWindowEnabled(stop); });
                WaitFor([&] { return typist.Focus() != start; });
                seen.duringRun = Name(typist.Focus());
                typist.Press(VK_SPACE);
            }
            WaitFor([&] { return IsWindowEnabled(start) && !WindowText(log).empty(); });
            typist.Settle();
            seen.afterRun = Name(typist.Focus());
            seen.log = WindowText(log);
            seen.afterTab = Name(typist.PressAndFollowFocus(VK_TAB));
            seen.pageAfterCtrlTab = typist.PressAndFollowPage(VK_TAB, { VK_CONTROL });
            typist.Press(c.key);
            seen.ended = WaitFor([&] { return typist.DialogEnded(); });
        });
        SCOPED_TRACE(std::string(c.test) + (c.key == VK_RETURN ? " then Enter" : " then Esc"));
        if (c.outcome == STOPPED) {
            EXPECT_EQ("Button " + std::to_string(IDC_STOP_TESTING), seen.duringRun);
        }
        if (*c.log) {
            EXPECT_EQ(c.log, seen.log);
        }
        EXPECT_EQ("Button " + std::to_string(IDC_TEST_CHIP), seen.afterRun) << "where the run's end left the focus";
        EXPECT_EQ("RICHEDIT " + std::to_string(IDC_TEST_LOG), seen.afterTab) << "Tab after the run";
        EXPECT_EQ(2, seen.pageAfterCtrlTab) << "Ctrl+Tab after the run";
        EXPECT_TRUE(seen.ended);
        EXPECT_EQ(c.expected, result);
    }
}
