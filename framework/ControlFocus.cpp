#include "ControlFocus.h"

namespace {

bool HasFocus(HWND control)
{
    HWND focus = GetFocus();
    return focus && (focus == control || IsChild(control, focus));
}

bool CanTakeFocus(HWND window)
{
    return window && IsWindowVisible(window) && IsWindowEnabled(window);
}

// The control Tab reaches after control; null when there is no other.
HWND NextTabStop(HWND dialog, HWND control)
{
    HWND next = GetNextDlgTabItem(dialog, control, FALSE);
    return next != control ? next : nullptr;
}

// Without a control to go to, the dialog itself takes the focus: its keys
// still reach its dialog manager there.
void MoveFocus(HWND dialog, HWND target)
{
    if (target)
        SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE);
    else
        SetFocus(dialog);
}

} // namespace

void AfxDisableControl(HWND control, HWND next)
{
    if (control && HasFocus(control)) {
        HWND dialog = GetAncestor(control, GA_ROOT);
        MoveFocus(dialog, CanTakeFocus(next) ? next : NextTabStop(dialog, control));
    }
    EnableWindow(control, FALSE);
}

void AfxEnableControl(HWND control, bool enable, HWND next)
{
    if (enable)
        EnableWindow(control, TRUE);
    else
        AfxDisableControl(control, next);
}
