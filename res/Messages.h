// Window messages of the program that more than one folder knows: the
// worker's reports to the Diagnostics page and the log text for the current
// adapter. Numbers a single class uses stay with that class.
#pragma once
#include <windows.h>

// Posted by a diagnostic worker: the test about to run (wParam) and its
// name's string id (lParam).
constexpr UINT WM_TEST_PROGRESS = WM_USER;
// Posted by a diagnostic worker once per run: where it ended (wParam) and the
// result (lParam).
constexpr UINT WM_TEST_DONE = WM_USER + 10;
// Posted to the user-interface thread or the Diagnostics page with a heap
// CString (or null) as lParam, to be added to the current adapter's log.
constexpr UINT WM_LOG_TEXT = WM_USER + 11;
