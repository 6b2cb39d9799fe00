// The class layer: strings, exceptions and documents, message maps and the shared
// window procedure's handling of exceptions thrown by handlers, and disabling
// a control that has the focus.
#include "TestSupport.h"
#include "ControlFocus.h"
#include "DiagErr.h"
#include "LogDocument.h"
#include "resource.h"
#include <gtest/gtest.h>

TEST(CStringTest, FormatAndBuffer)
{
    CString text;
    text.Format("%s has %d adapters", "Host", 3);
    EXPECT_STREQ("Host has 3 adapters", text);

    LPSTR buffer = text.GetBuffer(300);
    lstrcpyA(buffer, "short");
    text.ReleaseBuffer();
    EXPECT_EQ(5, text.GetLength());
    EXPECT_STREQ("short", text);
}

TEST(ObjectTest, DiagErrIsCaughtAsAnExceptionAndLogDocumentStartsEmpty)
{
    // A handler's CDiagErr reaches the shared catch as a CException pointer
    // and is told apart there by dynamic_cast.
    CException* caught = nullptr;
    try {
        throw new CDiagErr("x");
    } catch (CException* e) {
        caught = e;
    }
    ASSERT_NE(nullptr, caught);
    EXPECT_NE(nullptr, dynamic_cast<CDiagErr*>(caught));
    char text[16] = "";
    EXPECT_TRUE(caught->GetErrorMessage(text, sizeof text));
    EXPECT_STREQ("x", text);
    caught->Delete();

    CObject* created = new CLogDocument;
    auto* document = dynamic_cast<CLogDocument*>(created);
    ASSERT_NE(nullptr, document);
    EXPECT_FALSE(document->m_bAutoDelete);
    EXPECT_EQ(400, document->m_limit);
    delete created;
}

TEST(DiagErrTest, MessageIsCutTo127Characters)
{
    std::string longText(200, 'm');
    CDiagErr* error = new CDiagErr(longText.c_str());
    char text[512];
    ASSERT_TRUE(error->GetErrorMessage(text, sizeof text));
    EXPECT_EQ(std::string(127, 'm'), text);
    error->Delete();   // auto-delete is on
}

namespace {

// A small dialog made on the fly, whose handlers record and throw.
class CThrowingWindow : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    int m_clicks = 0;

    void OnFirst()
    {
        ++m_clicks;
        throw new CDiagErr("The handler failed.");
    }
    void OnSecond() { ++m_clicks; }
    LRESULT OnCustom(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); }
};

BEGIN_MESSAGE_MAP(CThrowingWindow, CWnd)
    ON_BN_CLICKED(101, &CThrowingWindow::OnFirst)
    ON_BN_CLICKED(102, &CThrowingWindow::OnSecond)
    ON_MESSAGE(WM_USER + 5, &CThrowingWindow::OnCustom)
END_MESSAGE_MAP()

} // namespace

TEST(MessageMapTest, HandlersAreFoundByMessageCodeAndId)
{
    CThrowingWindow window;
    RECT rect = { 0, 0, 100, 100 };
    ASSERT_TRUE(window.CreateEx(0, "STATIC", "", WS_POPUP, rect, nullptr, 0));
    EXPECT_EQ(&window, CWnd::FromHandlePermanent(window.m_hWnd));

    EXPECT_EQ(7, window.SendMessage(WM_USER + 5, 3, 4));
    window.SendMessage(WM_COMMAND, MAKEWPARAM(102, BN_CLICKED), 0);
    EXPECT_EQ(1, window.m_clicks);
    window.SendMessage(WM_COMMAND, MAKEWPARAM(102, LBN_SELCHANGE), 0);   // another code: not handled
    EXPECT_EQ(1, window.m_clicks);

    window.DestroyWindow();
    EXPECT_EQ(nullptr, window.m_hWnd);
}

TEST(MessageMapTest, ExceptionFromHandlerIsReportedAndWindowKeepsWorking)
{
    CThrowingWindow window;
    RECT rect = { 0, 0, 100, 100 };
    ASSERT_TRUE(window.CreateEx(0, "STATIC", "", WS_POPUP, rect, nullptr, 0));

    MessageBoxWatcher watcher;
    window.SendMessage(WM_COMMAND, MAKEWPARAM(101, BN_CLICKED), 0);
    ASSERT_EQ(1u, watcher.Texts().size());
    EXPECT_EQ("The handler failed.", watcher.Texts()[0]);

    window.SendMessage(WM_COMMAND, MAKEWPARAM(102, BN_CLICKED), 0);
    EXPECT_EQ(2, window.m_clicks);
    window.DestroyWindow();
}

namespace {

// A dialog that hides itself once it is up and ends from a timer while
// hidden: its modal loop must keep running without a visible window.
class CHidingDialog : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    CHidingDialog() : CDialog(IDD_DIAG) {}
    BOOL OnInitDialog() override
    {
        PostMessage(WM_APP);
        return TRUE;
    }
    LRESULT OnHide(WPARAM, LPARAM)
    {
        ShowWindow(SW_HIDE);
        SetTimer(m_hWnd, 1, 50, nullptr);
        return 0;
    }
    void OnTimer(UINT_PTR)
    {
        KillTimer(m_hWnd, 1);
        m_wasHidden = !IsWindowVisible();
        EndDialog(42);
    }
    bool m_wasHidden = false;
};

BEGIN_MESSAGE_MAP(CHidingDialog, CDialog)
    ON_MESSAGE(WM_APP, &CHidingDialog::OnHide)
    ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

TEST(ModalLoopTest, KeepsRunningWhileTheDialogIsHidden)
{
    CHidingDialog dialog;
    EXPECT_EQ(42, dialog.DoModal());
    EXPECT_TRUE(dialog.m_wasHidden);
    EXPECT_EQ(nullptr, dialog.m_hWnd);

    // The same object runs again.
    dialog.m_wasHidden = false;
    EXPECT_EQ(42, dialog.DoModal());
    EXPECT_TRUE(dialog.m_wasHidden);
}

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

} // namespace

TEST(ControlFocusTest, ADisabledControlHandsTheFocusOnAndOnlyThen)
{
    // The rule dialog's template; Tab goes OK, Cancel, the name, the range
    // start and end, the priority, TCP, UDP, IPX and round to OK.
    struct Case {
        int focused;
        int disabled;
        int next;           // 0: none given
        bool nextUsable;    // false: next is disabled first
        int expectedFocus;
    } cases[] = {
        { IDOK, IDOK, IDC_PROTO_UDP, true, IDC_PROTO_UDP },
        { IDOK, IDOK, IDC_PROTO_UDP, false, IDCANCEL },
        { IDOK, IDOK, 0, false, IDCANCEL },
        { IDC_RANGE_START, IDC_RANGE_START, 0, false, IDC_RANGE_END },
        { IDC_PROTO_IPX, IDC_PROTO_IPX, 0, false, IDOK },
        { IDCANCEL, IDOK, IDC_PROTO_UDP, true, IDCANCEL },   // the focus is elsewhere: it stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("focus on " + std::to_string(c.focused) + ", " + std::to_string(c.disabled) + " disabled");
        HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_APPINFO), nullptr,
                                         &PlainDialogProc, 0);
        ASSERT_NE(nullptr, dialog);
        ShowWindow(dialog, SW_SHOW);
        SetForegroundWindow(dialog);
        SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, c.focused)), TRUE);
        ASSERT_EQ(GetDlgItem(dialog, c.focused), GetFocus());
        HWND next = c.next ? GetDlgItem(dialog, c.next) : nullptr;
        if (next && !c.nextUsable)
            EnableWindow(next, FALSE);

        AfxDisableControl(GetDlgItem(dialog, c.disabled), next);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, c.disabled)));
        EXPECT_EQ(c.expectedFocus, GetDlgCtrlID(GetFocus()));
        DestroyWindow(dialog);
    }
}
