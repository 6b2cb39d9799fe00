// CWnd: the object side of a window. The link from a window to its object is
// kept on the window itself (a window property), so an object made in one
// module (a plug-in's page) is found from any other module.
#pragma once
#include "CmdTarget.h"
#include "String.h"

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    // A non-owning handle wrapper, as returned by GetDlgItem.
    explicit CWnd(HWND window) : m_hWnd(window) {}
    CWnd(const CWnd& other) : CCmdTarget(), m_hWnd(other.m_hWnd) {}
    CWnd& operator=(const CWnd&) = delete;
    // Destroys the window when this object still owns one.
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }

    // The object bound to window, or null when the window has none.
    static CWnd* FromHandlePermanent(HWND window);

    // Binds this object to an existing window and routes its messages
    // through the object's message map.
    BOOL SubclassWindow(HWND window);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                  const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL DestroyWindow();

    // Thin wrappers over the window calls the program uses.
    CWnd GetDlgItem(int id) const { return CWnd(::GetDlgItem(m_hWnd, id)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    void SetWindowText(LPCSTR text) { ::SetWindowTextA(m_hWnd, text); }
    CString GetWindowText() const;
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
    void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
    void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
    void ScreenToClient(RECT* rect) const;
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    BOOL MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    // Centres a top-level window over its owner, or over the screen's work area.
    void CenterWindow();
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    LRESULT SendMessage(UINT message, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, message, w, l); }
    BOOL PostMessage(UINT message, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageA(m_hWnd, message, w, l); }
    HMENU GetSystemMenu(BOOL revert) const { return ::GetSystemMenu(m_hWnd, revert); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }

    // The shared window procedure of every bound window.
    static LRESULT CALLBACK StandardWindowProc(HWND window, UINT message, WPARAM w, LPARAM l);

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM w, LPARAM l);
    // Looks message up in the message map; TRUE with *result set when handled.
    virtual BOOL OnWndMsg(UINT message, WPARAM w, LPARAM l, LRESULT* result);
    // A message the parent hands back to this control (reflection).
    virtual BOOL OnChildNotify(UINT message, WPARAM w, LPARAM l, LRESULT* result);
    // The window's own procedure for a message the map does not handle.
    virtual LRESULT DefWindowProc(UINT message, WPARAM w, LPARAM l);
    // Passes the message being handled on to DefWindowProc.
    LRESULT Default();
    // Called after the window is gone; the object may delete itself here.
    virtual void PostNcDestroy() {}

    // Binds the object and takes over the window procedure. Used by the
    // dialog classes while their window starts.
    BOOL BindWindow(HWND window);

    // What a window procedure answers for a message whose handler failed.
    static LRESULT FailedHandlerResult(HWND window, UINT message);

private:
    void UnbindWindow();

    WNDPROC m_oldWndProc = nullptr;
    const MSG* m_currentMessage = nullptr;
};
