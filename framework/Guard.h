// The one way to run code that the system or another module calls into:
// window and dialog procedures, timer and thread procedures, the applet entry
// and plug-in exports. Nothing thrown may leave such a call. The 32-bit build
// cannot unwind through the system's frames, and each module has its own
// unwinder, so an exception that crossed a module boundary would end the
// process there.
#pragma once
#include "Exception.h"
#include <exception>

// What becomes of an exception that is not a CException.
enum class AfxUnexpected {
    Terminate,   // the program ends through the terminate handler
    Contain,     // the call fails quietly; for boundaries to another module
};

// Calls call(). A CException it throws is reported in a message box and
// deleted; anything else is handled as `unexpected` says. True when call
// returned normally.
template <class F>
bool AfxRunGuarded(AfxUnexpected unexpected, F&& call) noexcept
{
    try {
        call();
        return true;
    } catch (CException* e) {
        e->ReportError(MB_ICONSTOP);
        e->Delete();
    } catch (...) {
        if (unexpected == AfxUnexpected::Terminate)
            std::terminate();
    }
    return false;
}

// AfxRunGuarded for a call with a result: call's result, or fallback when it
// threw.
template <class R, class F>
R AfxGuardedResult(AfxUnexpected unexpected, R fallback, F&& call) noexcept
{
    R result = fallback;
    if (!AfxRunGuarded(unexpected, [&] { result = call(); }))
        return fallback;
    return result;
}

// The form for another module's entry, such as a plug-in export: whatever the
// call throws ends there, and the caller gets fallback.
template <class R, class F>
R AfxContained(R fallback, F&& call) noexcept
{
    return AfxGuardedResult(AfxUnexpected::Contain, fallback, call);
}
