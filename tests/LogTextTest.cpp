// WM_LOG_TEXT: a thread of the program posts a text it made for posting; any
// other program may post the same number with a value that means nothing
// here, or the address of a text the program still owns.
#include "DialogFixture.h"
#include "DialogProbe.h"
#include "DiagApp.h"
#include "PostedString.h"
#include "TestPage.h"
#include <thread>

namespace {

// Values a foreign program could post as lParam, or a careless one.
struct JunkCase {
    const char* what;
    LPARAM value;
};

class LogTextTest : public DialogFixture {
protected:
    void SetUp() override
    {
        SetScenario("SIMA", "adapter=A\n");
        SetNicDlls("SIMA.DLL");
    }

    // The texts the dialog's current adapter's log holds.
    static std::vector<std::string> Logged(CDiagDialog& dialog)
    {
        std::vector<std::string> texts;
        if (CNicCard* card = Probe(dialog).Adapters().GetCurrentCard()) {
            for (const CString& text : card->m_log.m_lines.Items())
                texts.push_back(text.GetString());
        }
        return texts;
    }
};

} // namespace

TEST_F(LogTextTest, OnlyTextsMadeForPostingAreTakenAndFreed)
{
    CDiagApp app;
    RunDialog([&](CDiagDialog& dialog) {
        app.m_applet.m_adapters = &Probe(dialog).Adapters();   // as the applet's own run does
        Probe(dialog).Sheet().SetActivePage(1);
        PumpMessages(50);
        HWND page = Probe(dialog).TestPage().m_hWnd;
        ASSERT_NE(nullptr, page);

        char onTheStack[64] = "a text on the stack";
        auto* ownString = new CString("a text the program keeps");
        CString* pluginFileName = Probe(dialog).Adapters().Plugin(0)->m_fileName;   // owned by the plug-in's object
        CString* taken = AfxMakePostedString("taken already");
        delete AfxTakePostedString(reinterpret_cast<LPARAM>(taken));
        const JunkCase junk[] = {
            { "small number", 1 },
            { "unmapped address", static_cast<LPARAM>(0x7FFF1230) },
            { "all bits set", -1 },
            { "stack buffer", reinterpret_cast<LPARAM>(onTheStack) },
            { "a text the program owns", reinterpret_cast<LPARAM>(ownString) },
            { "the plug-in's file name", reinterpret_cast<LPARAM>(pluginFileName) },
            { "a text taken already", reinterpret_cast<LPARAM>(taken) },
            { "a window handle", reinterpret_cast<LPARAM>(page) },
        };
        for (const JunkCase& c : junk) {
            SCOPED_TRACE(c.what);
            MSG msg = { nullptr, WM_LOG_TEXT, 0, c.value, 0, {} };
            EXPECT_TRUE(app.DispatchThreadMessage(msg));   // the thread message
            EXPECT_EQ(1, SendMessageA(page, WM_LOG_TEXT, 0, c.value));   // the page's message
        }
        EXPECT_TRUE(Logged(dialog).empty());
        // The program's own texts were left alone; the plug-in's name is freed
        // once, by its owner, when the dialog ends.
        EXPECT_STREQ("a text the program keeps", ownString->GetString());
        EXPECT_STREQ("SIMA.DLL", pluginFileName->GetString());
        delete ownString;

        // A text made for posting is taken, logged and freed, by either way, once.
        CString* real = AfxMakePostedString("a real text");
        EXPECT_EQ(1, SendMessageA(page, WM_LOG_TEXT, 0, reinterpret_cast<LPARAM>(real)));
        EXPECT_EQ(nullptr, AfxTakePostedString(reinterpret_cast<LPARAM>(real)));
        CString* posted = AfxMakePostedString(std::string(300, 'p'));
        MSG msg = { nullptr, WM_LOG_TEXT, 0, reinterpret_cast<LPARAM>(posted), 0, {} };
        app.DispatchThreadMessage(msg);
        EXPECT_EQ(nullptr, AfxTakePostedString(reinterpret_cast<LPARAM>(posted)));
        EXPECT_EQ((std::vector<std::string> { "a real text", std::string(300, 'p') }), Logged(dialog));
        EXPECT_EQ(1, SendMessageA(page, WM_LOG_TEXT, 0, 0));   // null: nothing to free
    });
}

TEST_F(LogTextTest, TextsPostedByAnotherThreadAreLogged)
{
    CDiagApp app;
    RunDialog([&](CDiagDialog& dialog) {
        app.m_applet.m_adapters = &Probe(dialog).Adapters();   // as the applet's own run does
        Probe(dialog).Sheet().SetActivePage(1);
        PumpMessages(50);
        HWND page = Probe(dialog).TestPage().m_hWnd;
        DWORD uiThread = GetCurrentThreadId();
        std::thread plugin([&] {
            PostThreadMessageA(uiThread, WM_LOG_TEXT, 0, reinterpret_cast<LPARAM>(AfxMakePostedString("to the thread")));
            PostMessageA(page, WM_LOG_TEXT, 0, reinterpret_cast<LPARAM>(AfxMakePostedString("to the page")));
        });
        plugin.join();
        // As the dialog's own loop does: thread messages go to the application.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!msg.hwnd)
                app.DispatchThreadMessage(msg);
            else
                DispatchMessageA(&msg);
        }
        EXPECT_EQ((std::vector<std::string> { "to the thread", "to the page" }), Logged(dialog));
    });
}

TEST(LogTextHandlerTest, AnswersOneWithOrWithoutAText)
{
    CDiagApp app;
    EXPECT_EQ(1, app.OnLogText(0, 0));
    EXPECT_EQ(1, app.OnLogText(0, reinterpret_cast<LPARAM>(AfxMakePostedString("no adapter is current"))));
    EXPECT_EQ(1, app.OnLogText(0, 1));
}
