// Wrappers of the standard controls the program uses.
#pragma once
#include "Wnd.h"
#include <richedit.h>

class CStatic : public CWnd {
public:
    CStatic() = default;
};

class CButton : public CWnd {
public:
    CButton() = default;
    explicit CButton(HWND window) : CWnd(window) {}
    void SetCheck(int state) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(state)); }
};

// The platform's progress bar.
class CProgressCtrl : public CWnd {
public:
    CProgressCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
};

// A rich edit control (version 1, window class "RICHEDIT"); AfxInitRichEdit
// must have run before one is created.
class CRichEditCtrl : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    CRichEditCtrl() = default;
    // Makes lines wrap at the control's width.
    void WrapAtWindowWidth() { SendMessage(EM_SETTARGETDEVICE, 0, 0); }

protected:
    LRESULT OnGetDlgCode(WPARAM w, LPARAM l);
};

// Loads the library that provides the "RICHEDIT" window class (once; later
// calls only tell whether it is there).
BOOL AfxInitRichEdit();

// A list box. Owner-drawn list boxes override DrawItem and MeasureItem, which
// the parent's WM_DRAWITEM and WM_MEASUREITEM reach through reflection.
class CListBox : public CWnd {
public:
    CListBox() = default;
    // A non-owning wrapper of an existing list box.
    explicit CListBox(HWND window) : CWnd(window) {}

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int AddString(LPCSTR text) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
    int DeleteString(int index) { return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(index))); }
    LPARAM GetItemData(int index) const { return static_cast<LPARAM>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, LPARAM data) { return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), data)); }
    int SetItemHeight(int index, UINT height)
    {
        return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELPARAM(height, 0)));
    }
    CString GetText(int index) const;

    // Called to draw one item of an owner-drawn list box.
    virtual void DrawItem(DRAWITEMSTRUCT* item);
    // Called to ask the height of one item of an owner-drawn list box.
    virtual void MeasureItem(MEASUREITEMSTRUCT* item);

protected:
    BOOL OnChildNotify(UINT message, WPARAM w, LPARAM l, LRESULT* result) override;
};
