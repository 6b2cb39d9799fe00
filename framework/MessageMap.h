// Message maps: each class lists the messages it handles in a table next to
// its code, one line per message and handler:
//
//   BEGIN_MESSAGE_MAP(CDiagDialog, CDialog)
//       ON_WM_PAINT()
//       ON_LBN_SELCHANGE(IDC_CARD_LIST, &CDiagDialog::OnAdapterSelChange)
//   END_MESSAGE_MAP()
//
// Each line becomes an entry with a small typed thunk that unpacks WPARAM and
// LPARAM and calls the member function.
#pragma once
#include <windows.h>

class CCmdTarget;
class CDC;

using AFX_THUNK = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT message;      // window message (WM_COMMAND for commands and notifications)
    UINT code;         // notification code of a WM_COMMAND entry
    UINT id;           // command or control id of a WM_COMMAND entry
    AFX_THUNK thunk;   // null in the end entry
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();   // null for the root map
    const AFX_MSGMAP_ENTRY* entries;
};

// Messages that a parent hands back to the child control they concern are
// looked up under this offset, so a control can handle its own notifications.
constexpr UINT AFX_WM_REFLECT_BASE = 0xBC00;
constexpr UINT AFX_WM_CTLCOLOR = 0x0019;  // stands for every WM_CTLCOLORxxx message

namespace afx {

template <class M> struct MemberOf;
template <class C, class R, class... A> struct MemberOf<R (C::*)(A...)> { using Class = C; };

template <auto F> using ClassOf = typename MemberOf<decltype(F)>::Class;

template <auto F> LRESULT ThunkVoid(CCmdTarget* t, WPARAM, LPARAM)
{
    (static_cast<ClassOf<F>*>(t)->*F)();
    return 0;
}

template <auto F> LRESULT ThunkMessage(CCmdTarget* t, WPARAM w, LPARAM l)
{
    return (static_cast<ClassOf<F>*>(t)->*F)(w, l);
}

template <auto F> LRESULT ThunkSysCommand(CCmdTarget* t, WPARAM w, LPARAM l)
{
    (static_cast<ClassOf<F>*>(t)->*F)(static_cast<UINT>(w), l);
    return 0;
}

template <auto F> LRESULT ThunkTimer(CCmdTarget* t, WPARAM w, LPARAM)
{
    (static_cast<ClassOf<F>*>(t)->*F)(static_cast<UINT_PTR>(w));
    return 0;
}

// Reflected WM_CTLCOLORxxx: wParam is the device context, lParam the CTLCOLOR_ kind.
LRESULT CallCtlColor(CCmdTarget* t, WPARAM w, LPARAM l, HBRUSH (*call)(CCmdTarget*, CDC*, UINT));

template <auto F> HBRUSH CallCtlColorMember(CCmdTarget* t, CDC* dc, UINT kind)
{
    return (static_cast<ClassOf<F>*>(t)->*F)(dc, kind);
}

template <auto F> LRESULT ThunkCtlColor(CCmdTarget* t, WPARAM w, LPARAM l)
{
    return CallCtlColor(t, w, l, &CallCtlColorMember<F>);
}

} // namespace afx

#define DECLARE_MESSAGE_MAP() \
protected: \
    static const AFX_MSGMAP* GetThisMessageMap(); \
public: \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() \
    { \
        using ThisClass [[maybe_unused]] = theClass; \
        using TheBaseClass = baseClass; \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP() \
            { 0, 0, 0, nullptr } \
        }; \
        static const AFX_MSGMAP map = { &TheBaseClass::GetThisMessageMap, entries }; \
        return &map; \
    }

#define ON_MESSAGE(message, handler) { message, 0, 0, &afx::ThunkMessage<handler> },
#define ON_THREAD_MESSAGE(message, handler) { message, 0, 0, &afx::ThunkMessage<handler> },
// A message whose number the system gives out at run time (RegisterWindowMessage);
// the table takes it when it is first looked at.
#define ON_REGISTERED_MESSAGE(message, handler) { message, 0, 0, &afx::ThunkMessage<handler> },
#define ON_COMMAND(id, handler) { WM_COMMAND, 0, id, &afx::ThunkVoid<handler> },
#define ON_CONTROL(code, id, handler) { WM_COMMAND, code, id, &afx::ThunkVoid<handler> },
#define ON_BN_CLICKED(id, handler) ON_CONTROL(BN_CLICKED, id, handler)
#define ON_LBN_SELCHANGE(id, handler) ON_CONTROL(LBN_SELCHANGE, id, handler)
#define ON_WM_PAINT() { WM_PAINT, 0, 0, &afx::ThunkVoid<&ThisClass::OnPaint> },
#define ON_WM_SYSCOMMAND() { WM_SYSCOMMAND, 0, 0, &afx::ThunkSysCommand<&ThisClass::OnSysCommand> },
#define ON_WM_TIMER() { WM_TIMER, 0, 0, &afx::ThunkTimer<&ThisClass::OnTimer> },
#define ON_CONTROL_REFLECT(code, handler) \
    { AFX_WM_REFLECT_BASE + WM_COMMAND, code, 0, &afx::ThunkVoid<handler> },
#define ON_WM_CTLCOLOR_REFLECT() \
    { AFX_WM_REFLECT_BASE + AFX_WM_CTLCOLOR, 0, 0, &afx::ThunkCtlColor<&ThisClass::CtlColor> },
