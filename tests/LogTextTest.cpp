// WM_LOG_TEXT: a thread of the program posts a text it made with new; any
// other program may post the same number with a value that means nothing here.
#include "DialogFixture.h"
#include "DiagApp.h"
#include "PostedString.h"
#include "TestPage.h"
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Values a foreign program could post as lParam, or a careless one.
struct JunkCase {
    const char* what;
    LPARAM value;
};

// A heap block of ours that holds no CString: its "text" points nowhere.
struct FakeString {
    const char* data = reinterpret_cast<const char*>(0x1234);
    size_t size = 3;
    size_t capacity = 40;
    char padding[16] = {};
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
        if (CNicCard* card = dialog.m_adapters.GetCurrentCard()) {
            for (const CString& text : card->m_log.m_lines.Items())
                texts.push_back(text.GetString());
        }
        return texts;
    }
};

} // namespace

TEST_F(LogTextTest, OnlyTextsOfTheProgramAreTakenAndFreed)
{
    CDiagApp app;
    RunDialog([&](CDiagDialog& dialog) {
        app.m_applet.m_adapters = &dialog.m_adapters;   // as the applet's own run does
        dialog.m_sheet.SetActivePage(1);
        PumpMessages(50);
        HWND page = dialog.m_testPage.m_hWnd;
        ASSERT_NE(nullptr, page);

        char onTheStack[64] = "a text on the stack";
        char* block = new char[64];
        memset(block, 0xFF, 64);
        auto* fake = new FakeString;
        auto* real = new CString("a real text");   // made first, so it cannot reuse the freed block
        auto* freed = new CString("freed already");
        const auto freedValue = reinterpret_cast<LPARAM>(freed);
        delete freed;
        const JunkCase junk[] = {
            { "small number", 1 },
            { "unmapped address", static_cast<LPARAM>(0x7FFF1230) },
            { "all bits set", -1 },
            { "stack buffer", reinterpret_cast<LPARAM>(onTheStack) },
            { "heap block of other bytes", reinterpret_cast<LPARAM>(block) },
            { "heap block whose text points nowhere", reinterpret_cast<LPARAM>(fake) },
            { "freed text", freedValue },
            { "inside a live text", reinterpret_cast<LPARAM>(real) + 8 },
            { "a window handle", reinterpret_cast<LPARAM>(page) },
        };
        for (const JunkCase& c : junk) {
            SCOPED_TRACE(c.what);
            MSG msg = { nullptr, WM_LOG_TEXT, 0, c.value, 0, {} };
            EXPECT_TRUE(app.DispatchThreadMessage(msg));   // the thread message
            EXPECT_EQ(1, SendMessageA(page, WM_LOG_TEXT, 0, c.value));   // the page's message
        }
        EXPECT_TRUE(Logged(dialog).empty());
        // The program's own blocks were left alone.
        EXPECT_TRUE(AfxIsLiveHeapBlock(block, 64));
        EXPECT_TRUE(AfxIsLiveHeapBlock(fake, sizeof(FakeString)));
        EXPECT_TRUE(AfxIsLiveHeapBlock(real, sizeof(CString)));
        delete[] block;
        delete fake;

        // A real text is taken, logged and freed, by either way.
        EXPECT_EQ(1, SendMessageA(page, WM_LOG_TEXT, 0, reinterpret_cast<LPARAM>(real)));
        EXPECT_FALSE(AfxIsLiveHeapBlock(real, sizeof(CString)));
        auto* posted = new CString(std::string(300, 'p'));
        MSG msg = { nullptr, WM_LOG_TEXT, 0, reinterpret_cast<LPARAM>(posted), 0, {} };
        app.DispatchThreadMessage(msg);
        EXPECT_FALSE(AfxIsLiveHeapBlock(posted, sizeof(CString)));
        EXPECT_EQ((std::vector<std::string> { "a real text", std::string(300, 'p') }), Logged(dialog));
        EXPECT_EQ(1, SendMessageA(page, WM_LOG_TEXT, 0, 0));   // null: nothing to free
    });
}

TEST_F(LogTextTest, TextsPostedByAnotherThreadAreLogged)
{
    CDiagApp app;
    RunDialog([&](CDiagDialog& dialog) {
        app.m_applet.m_adapters = &dialog.m_adapters;   // as the applet's own run does
        dialog.m_sheet.SetActivePage(1);
        PumpMessages(50);
        HWND page = dialog.m_testPage.m_hWnd;
        DWORD uiThread = GetCurrentThreadId();
        std::thread plugin([&] {
            PostThreadMessageA(uiThread, WM_LOG_TEXT, 0, reinterpret_cast<LPARAM>(new CString("to the thread")));
            PostMessageA(page, WM_LOG_TEXT, 0, reinterpret_cast<LPARAM>(new CString("to the page")));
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
    EXPECT_EQ(1, app.OnLogText(0, reinterpret_cast<LPARAM>(new CString("no adapter is current"))));
    EXPECT_EQ(1, app.OnLogText(0, 1));
}
