/*
 * Ties a CWnd to a window through a window property and a replaced window procedure. Each message
 * enters StandardWindowProc, which finds the object and calls WindowProc under a guard; OnWndMsg
 * then tries the child control concerned and this object's message map, and whatever is left goes
 * to the procedure that was there before. The link is undone at WM_NCDESTROY, after which the
 * object may delete itself.
 */
#include "Wnd.h"
#include "Exception.h"
#include "Gdi.h"
#include "Guard.h"
#include "ModuleState.h"

namespace {

const char OBJECT_PROPERTY[] = "Kr220.CWnd";

bool IsCtlColorMessage(UINT message)
{
    // The colour messages are seven consecutive numbers, so a range test covers them.
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

} // namespace

LRESULT afx::CallCtlColor(CCmdTarget* t, WPARAM w, LPARAM l, HBRUSH (*call)(CCmdTarget*, CDC*, UINT))
{
    CDC dc;
    dc.Attach(reinterpret_cast<HDC>(w));
    HBRUSH brush = call(t, &dc, static_cast<UINT>(l));
    // The device context is only lent for this message, so the wrapper lets go of it before it is
    // destroyed.
    dc.Detach();
    return reinterpret_cast<LRESULT>(brush);
}

CWnd::~CWnd()
{
    // A mere handle wrapper is not the bound object, so its end leaves the window alone. Derived
    // parts are already destroyed here, so messages sent by DestroyWindow reach CWnd's own virtual
    // methods.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        ::DestroyWindow(m_hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    if (!window)
        return nullptr;
    return static_cast<CWnd*>(::GetPropA(window, OBJECT_PROPERTY));
}

BOOL CWnd::BindWindow(HWND window)
{
    // A window has at most one object; a second binding is refused and changes nothing.
    if (!window || FromHandlePermanent(window))
        return FALSE;
    // The property is set before the procedure is replaced, so StandardWindowProc can find the
    // object from its first message on.
    m_hWnd = window;
    ::SetPropA(window, OBJECT_PROPERTY, this);
    m_oldWndProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StandardWindowProc)));
    return TRUE;
}

void CWnd::UnbindWindow()
{
    if (!m_hWnd)
        return;
    // Puts the old procedure back only while ours is still the current one. If other code has
    // subclassed the window since, restoring would cut that code out.
    if (m_oldWndProc &&
        ::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&StandardWindowProc))
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldWndProc));
    ::RemovePropA(m_hWnd, OBJECT_PROPERTY);
    m_oldWndProc = nullptr;
    m_hWnd = nullptr;
}

BOOL CWnd::SubclassWindow(HWND window)
{
    return BindWindow(window);
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    return BindWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id)
{
    HWND window = ::CreateWindowExA(exStyle, className, windowName, style, rect.left, rect.top,
                                    rect.right - rect.left, rect.bottom - rect.top,
                                    parent ? parent->m_hWnd : nullptr,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                    AfxGetInstanceHandle(), nullptr);
    if (!window)
        return FALSE;
    // Binding follows creation, so WM_CREATE and the other messages sent during CreateWindowExA do
    // not reach this object.
    return BindWindow(window);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

CString CWnd::GetWindowText() const
{
    CString text;
    int length = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, text.GetBuffer(length), length + 1);
    // GetWindowTextLengthA may report more than the text needs, so the length is taken from the
    // first NUL.
    text.ReleaseBuffer();
    return text;
}

// Changes the bits of a style value; swpFlags, when given, make the frame follow.
static BOOL ModifyStyleBits(HWND window, int index, DWORD remove, DWORD add, UINT swpFlags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(window, index));
    // Removal comes first, so a bit in both masks ends up set: 5 with remove 1 and add 3 gives 7.
    DWORD newStyle = (style & ~remove) | add;
    // FALSE here means that nothing had to change.
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtrA(window, index, static_cast<LONG_PTR>(newStyle));
    if (swpFlags)
        ::SetWindowPos(window, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyStyleBits(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyStyleBits(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

void CWnd::ScreenToClient(RECT* rect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2);
}

BOOL CWnd::MoveWindow(const RECT& rect, BOOL repaint)
{
    return ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

void CWnd::CenterWindow()
{
    RECT area;
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    // A hidden or minimised owner gives no useful place to centre on.
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner))
        ::GetWindowRect(owner, &area);
    else
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT window;
    GetWindowRect(&window);
    int width = window.right - window.left;
    int height = window.bottom - window.top;
    // With an area from 100 to 900 and a window 400 wide, x is 100 + (800 - 400) / 2 = 300. A
    // negative result becomes 0 below.
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    SetWindowPos(nullptr, x > 0 ? x : 0, y > 0 ? y : 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CWnd::FailedHandlerResult(HWND window, UINT message)
{
    if (message == WM_PAINT)
        ::ValidateRect(window, nullptr);  // otherwise the failed paint repeats forever
    // Answering -1 to WM_CREATE makes the window's creation fail.
    return message == WM_CREATE ? -1 : 0;
}

LRESULT CALLBACK CWnd::StandardWindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    CWnd* object = FromHandlePermanent(window);
    if (!object)
        return ::DefWindowProcA(window, message, w, l);

    LRESULT result = 0;
    if (!AfxRunGuarded(AfxUnexpected::Terminate, [&] { result = object->WindowProc(message, w, l); }))
        result = FailedHandlerResult(window, message);

    // WM_NCDESTROY is the last message a window gets. Unbinding clears m_hWnd first, so if
    // PostNcDestroy deletes the object, the destructor does not destroy the window again. The
    // object is not touched after that.
    if (message == WM_NCDESTROY && FromHandlePermanent(window) == object) {
        object->UnbindWindow();
        object->PostNcDestroy();
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    MSG current = { m_hWnd, message, w, l, 0, {} };
    // Handlers can cause further messages to this window, so the outer message is remembered and
    // put back. The object must outlive this call, which is why PostNcDestroy runs only after it.
    const MSG* outer = m_currentMessage;
    m_currentMessage = &current;
    LRESULT result = 0;
    try {
        if (!OnWndMsg(message, w, l, &result))
            result = DefWindowProc(message, w, l);
    } catch (...) {
        // Without this, m_currentMessage would keep pointing at a local that is gone once the
        // exception leaves.
        m_currentMessage = outer;
        throw;
    }
    m_currentMessage = outer;
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM w, LPARAM l)
{
    if (m_oldWndProc)
        return ::CallWindowProcA(m_oldWndProc, m_hWnd, message, w, l);
    return ::DefWindowProcA(m_hWnd, message, w, l);
}

LRESULT CWnd::Default()
{
    if (!m_currentMessage)
        return 0;
    // Uses the parameters as they arrived, whatever the handler did to its own copies.
    return DefWindowProc(m_currentMessage->message, m_currentMessage->wParam, m_currentMessage->lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM w, LPARAM l, LRESULT* result)
{
    // Notifications that concern one child control go to that control first.
    CWnd* child = nullptr;
    if (message == WM_COMMAND || IsCtlColorMessage(message)) {
        // lParam is the control's handle. It is null for menu and accelerator commands, which
        // therefore find no child.
        child = FromHandlePermanent(reinterpret_cast<HWND>(l));
    } else if (message == WM_DRAWITEM) {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        // For a menu, hwndItem holds a menu handle, not a window.
        if (item->CtlType != ODT_MENU)
            child = FromHandlePermanent(item->hwndItem);
    } else if (message == WM_MEASUREITEM) {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        // WM_MEASUREITEM carries no window handle, so the control is found by its id.
        if (item->CtlType != ODT_MENU)
            child = FromHandlePermanent(::GetDlgItem(m_hWnd, static_cast<int>(item->CtlID)));
    }
    if (child && child != this && child->OnChildNotify(message, w, l, result)) {
        // A colour handler that returns no brush leaves the colours to us.
        if (!IsCtlColorMessage(message) || *result != 0)
            return TRUE;
    }

    // Commands are matched by notification code and control id, other messages by number alone.
    const AFX_MSGMAP_ENTRY* entry = message == WM_COMMAND
        ? FindMessageEntry(WM_COMMAND, HIWORD(w), LOWORD(w))
        : FindMessageEntry(message, 0, 0);
    if (!entry)
        return FALSE;
    *result = entry->thunk(this, w, l);
    return TRUE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM w, LPARAM l, LRESULT* result)
{
    const AFX_MSGMAP_ENTRY* entry = nullptr;
    if (message == WM_COMMAND) {
        // The control looks up its own notification by code with id 0, so its map need not know
        // the id its parent gave it.
        entry = FindMessageEntry(AFX_WM_REFLECT_BASE + WM_COMMAND, HIWORD(w), 0);
        if (entry) {
            entry->thunk(this, w, l);
            *result = 0;
            return TRUE;
        }
    } else if (IsCtlColorMessage(message)) {
        entry = FindMessageEntry(AFX_WM_REFLECT_BASE + AFX_WM_CTLCOLOR, 0, 0);
        // The handler gets the control type in place of the window handle: WM_CTLCOLORSTATIC minus
        // WM_CTLCOLORMSGBOX is 6, which is CTLCOLOR_STATIC.
        if (entry) {
            *result = entry->thunk(this, w, message - WM_CTLCOLORMSGBOX);
            return TRUE;
        }
    }
    // Owner-draw messages also end here, so a control that draws or measures itself has to
    // override this method; otherwise the parent's map is tried.
    return FALSE;
}
