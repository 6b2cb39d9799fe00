// Disabling a dialog's controls without losing the keyboard. A window that
// is disabled while it has the focus keeps no focus and gives it to no one:
// Tab, Enter and Esc then reach no dialog. So the focus moves on first, the
// way the dialog itself moves it (WM_NEXTDLGCTL, which also moves the
// default button's border), through the outermost dialog, whose dialog
// manager steps through property sheets and their pages.
#pragma once
#include <windows.h>

// Disables control. When it (or a window in it) has the focus, the focus goes
// first to next if that is shown and enabled, else to the control that Tab
// reaches after it.
void AfxDisableControl(HWND control, HWND next = nullptr);

// Enables control, or disables it as AfxDisableControl does.
void AfxEnableControl(HWND control, bool enable, HWND next = nullptr);
