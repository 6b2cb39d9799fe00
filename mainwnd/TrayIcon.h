// CTrayIcon: the one notification-area icon. It decides between adding,
// changing and removing the icon, and turns mouse events on it into its menu
// or its default command.
#pragma once
#include "CmdTarget.h"
#include "Wnd.h"
#include <shellapi.h>

class CTrayIcon : public CCmdTarget {
public:
    // id names the icon and its menu resource; the tip starts as the string
    // of that number, or empty.
    explicit CTrayIcon(UINT id);
    ~CTrayIcon() override;

    // Where mouse events go; takes effect with the next SetIconAndTip.
    void SetCallbackWindow(CWnd* window, UINT message);
    // Shows icon with tip (either may be null: no icon removes it, no tip
    // keeps the last one). Returns the system's answer, or TRUE when there
    // was nothing to do.
    BOOL SetIconAndTip(HICON icon, LPCSTR tip);
    BOOL RemoveIcon() { return SetIconAndTip(nullptr, nullptr); }
    // The shell started again and lost every icon: a shown icon is added
    // again as it was. Returns the system's answer, or TRUE when none is shown.
    BOOL AddAgain();
    // A mouse event on the icon: the menu on a right-button release, the
    // menu's first command on a left double click. 1 when handled.
    virtual LRESULT HandleTrayEvent(WPARAM id, LPARAM mouseMessage);

    bool IsShown() const { return m_record.hIcon != nullptr; }

    NOTIFYICONDATAA m_record;

private:
    // What of the record a call hands to the shell.
    UINT RecordFlags() const;
};
