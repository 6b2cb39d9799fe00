// What a test sees of another process's windows: whether they still answer,
// their controls and the texts of their message boxes.
#pragma once
#include "TestSupport.h"

// True when window's thread answers a message within a second.
bool Answers(HWND window);
// The first descendant of window with the given control id and, when given,
// window class; null when there is none.
HWND FindControl(HWND window, int id, const char* className = nullptr);
// A control's text as the control itself gives it (WM_GETTEXT): for a window
// of another process GetWindowText gives only the text it was created with.
std::string ControlText(HWND control);
// The texts of a message box's static controls, joined.
std::string MessageBoxText(HWND box);
