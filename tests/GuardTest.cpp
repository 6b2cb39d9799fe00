// The one way entry points run their code: our exceptions are reported, the
// rest ends the program or is contained, and nothing leaves the call.
#include "TestSupport.h"
#include "ControlPanel.h"
#include "DiagErr.h"
#include "Guard.h"
#include <cpl.h>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

TEST(GuardTest, ContainedCallsGiveTheirResultOrTheFallback)
{
    struct Case {
        const char* what;
        std::function<int()> call;
        int expected;
        std::vector<std::string> expectedBoxes;
    } cases[] = {
        { "returns", [] { return 7; }, 7, {} },
        { "our exception", []() -> int { throw new CDiagErr("The handler failed."); }, -1, { "The handler failed." } },
        { "out of memory", []() -> int { throw std::bad_alloc(); }, -1, {} },
        { "a library's exception", []() -> int { throw std::runtime_error("x"); }, -1, {} },
        { "anything", []() -> int { throw 42; }, -1, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxWatcher watcher;
        EXPECT_EQ(c.expected, AfxGuardedResult(AfxUnexpected::Contain, -1, c.call));
        EXPECT_EQ(c.expectedBoxes, watcher.Texts());
    }
}

namespace {

// An applet whose operations fail the way a real one can: out of memory, or
// with the program's own exception.
class CFailingApplet : public CControlPanel {
public:
    LONG OnInit() override { throw std::bad_alloc(); }
    LONG OnDblClk(HWND, LPARAM, LPARAM) override { throw std::bad_alloc(); }
    LONG OnNewInquire(LPARAM, LPARAM) override { throw new CDiagErr("The applet cannot describe itself."); }
};

} // namespace

TEST(ControlPanelGuardTest, NothingThrownReachesTheHost)
{
    static CFailingApplet applet;   // the last applet constructed is the one CPlApplet calls
    MessageBoxWatcher watcher;
    EXPECT_EQ(0, CControlPanel::CPlApplet(nullptr, CPL_INIT, 0, 0));        // 0: the host unloads the applet
    EXPECT_NE(0, CControlPanel::CPlApplet(nullptr, CPL_DBLCLK, 0, 0));      // nonzero: the applet failed
    NEWCPLINFOA info = {};
    EXPECT_NE(0, CControlPanel::CPlApplet(nullptr, CPL_NEWINQUIRE, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ((std::vector<std::string> { "The applet cannot describe itself." }), watcher.Texts());
    EXPECT_EQ(1, CControlPanel::CPlApplet(nullptr, CPL_GETCOUNT, 0, 0));    // what does not throw still works
}
