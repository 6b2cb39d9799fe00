// The bare dialog program the benchmarks measure kr220dia.exe against: a
// dialog of the main dialog's template size with an embedded two-page
// property sheet and a list box, in plain Win32 and nothing more.
#include "BareDialogResource.h"
#include <windows.h>
#include <commctrl.h>

namespace {

const int SHEET_MARGIN = 7;
const int SHEET_BUTTONS[] = { IDOK, IDCANCEL, 0x3021 /* Apply */, IDHELP };

INT_PTR CALLBACK PageProc(HWND, UINT message, WPARAM, LPARAM)
{
    // TRUE at WM_INITDIALOG lets the system set the focus; FALSE for the rest asks for default
    // handling.
    return message == WM_INITDIALOG;
}

// Makes the sheet's own template a child dialog without a frame.
int CALLBACK SheetCallback(HWND, UINT message, LPARAM l)
{
    // At PSCB_PRECREATE l points to the sheet's template in memory and no window exists yet, so a
    // changed style still takes effect. A plain template begins with its style, while an extended
    // one has 0xFFFF as its second word. The font bits must survive because they say whether font
    // data follows in the template.
    if (message == PSCB_PRECREATE && l) {
        DWORD* style = reinterpret_cast<DWORD*>(l);
        if (reinterpret_cast<WORD*>(l)[1] == 0xFFFF)   // extended template: style at byte 12
            style = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(l) + 12);
        *style = (*style & (DS_SETFONT | DS_3DLOOK | DS_FIXEDSYS)) | WS_CHILD | WS_VISIBLE | DS_CONTROL;
    }
    return 0;
}

RECT ControlRect(HWND dialog, int id)
{
    RECT rect = {};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    // GetWindowRect answers in screen coordinates, but child windows are placed in the dialog's
    // client coordinates. The rectangle is converted as two points, its corners.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void CreateSheet(HWND dialog)
{
    PROPSHEETPAGEA pages[2] = {};
    const int templates[2] = { IDD_BARE_PAGE1, IDD_BARE_PAGE2 };
    for (int i = 0; i < 2; ++i) {
        pages[i].dwSize = sizeof pages[i];
        pages[i].hInstance = GetModuleHandleA(nullptr);
        pages[i].pszTemplate = MAKEINTRESOURCEA(templates[i]);
        pages[i].pfnDlgProc = &PageProc;
    }
    PROPSHEETHEADERA header = {};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_USECALLBACK | PSH_NOAPPLYNOW;
    header.hwndParent = dialog;
    header.hInstance = GetModuleHandleA(nullptr);
    header.pszCaption = "";
    header.nPages = 2;
    header.ppsp = pages;
    header.pfnCallback = &SheetCallback;
    auto sheet = reinterpret_cast<HWND>(PropertySheetA(&header));
    // A modeless sheet comes back as a window handle, with 0 or -1 for failure; the dialog then
    // simply goes without a sheet.
    if (!sheet || sheet == reinterpret_cast<HWND>(-1))
        return;
    for (int id : SHEET_BUTTONS)
        ShowWindow(GetDlgItem(sheet, id), SW_HIDE);
    RECT frame = ControlRect(dialog, IDC_BARE_SHEET);
    // The sheet goes up and left by its margin, so a frame at 20,30 puts it at 13,23. SWP_NOSIZE
    // makes the two zero sizes count for nothing.
    SetWindowPos(sheet, nullptr, frame.left - SHEET_MARGIN, frame.top - SHEET_MARGIN, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CreateList(HWND dialog)
{
    RECT place = ControlRect(dialog, IDC_BARE_LIST);
    HWND list = CreateWindowExA(0, "LISTBOX", nullptr,
                                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY |
                                    LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL,
                                place.left, place.top, place.right - place.left, place.bottom - place.top, dialog,
                                reinterpret_cast<HMENU>(IDC_BARE_LIST), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Item"));
    SendMessageA(list, LB_SETCURSEL, 0, 0);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM w, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        CreateSheet(dialog);
        CreateList(dialog);
        return TRUE;
    case WM_COMMAND:
        // The default handling of WM_CLOSE turns the close box into IDCANCEL, so it ends here too.
        // A modeless dialog is ended with DestroyWindow, not EndDialog, and WM_DESTROY then stops
        // the message loop.
        if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)
            DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    INITCOMMONCONTROLSEX controls = { sizeof controls, ICC_WIN95_CLASSES };
    InitCommonControlsEx(&controls);
    HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_BARE), nullptr, &DialogProc, 0);
    if (!dialog)
        return 1;
    ShowWindow(dialog, SW_SHOWNORMAL);
    MSG msg;
    // GetMessageA returns -1 on an error, hence the test for more than 0. IsDialogMessageA handles
    // the dialog's keyboard navigation and must see each message before it is dispatched.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return 0;
}
