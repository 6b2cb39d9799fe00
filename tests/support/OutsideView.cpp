/*
 * Reads windows that may belong to another process. Sends that could block on a stuck program
 * carry a one-second limit, and controls are found by enumerating child windows with callbacks
 * that fill a structure or string passed through LPARAM.
 */
#include "OutsideView.h"
#include <cstring>

namespace {

struct ControlSearch {
    int id;
    const char* className;
    HWND found;
};

// Returning TRUE continues the enumeration and FALSE ends it at the first match. A null class name
// accepts a control of any class.
BOOL CALLBACK FindControlWithId(HWND window, LPARAM l)
{
    auto* search = reinterpret_cast<ControlSearch*>(l);
    if (GetDlgCtrlID(window) != search->id)
        return TRUE;
    char className[64];
    GetClassNameA(window, className, sizeof className);
    if (search->className && _stricmp(className, search->className) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK JoinStaticTexts(HWND child, LPARAM l)
{
    char className[32];
    GetClassNameA(child, className, sizeof className);
    if (_stricmp(className, "Static") == 0)
        *reinterpret_cast<std::string*>(l) += WindowText(child);
    return TRUE;
}

} // namespace

bool Answers(HWND window)
{
    // WM_NULL does nothing in the receiver, so only the call's own success counts, not the result.
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) != 0;
}

HWND FindControl(HWND window, int id, const char* className)
{
    ControlSearch search = { id, className, nullptr };
    EnumChildWindows(window, &FindControlWithId, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string ControlText(HWND control)
{
    // Stays empty when the control does not answer in time.
    char text[1024] = "";
    DWORD_PTR length = 0;
    SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                        &length);
    return text;
}

std::string MessageBoxText(HWND box)
{
    std::string text;
    EnumChildWindows(box, &JoinStaticTexts, reinterpret_cast<LPARAM>(&text));
    return text;
}
