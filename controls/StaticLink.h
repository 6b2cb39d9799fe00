// CStaticLink: turns a dialog's static text into a hyperlink: blue and
// underlined, opened with the shell on a click, purple once opened.
#pragma once
#include "Controls.h"
#include "Gdi.h"

class CStaticLink : public CStatic {
    DECLARE_MESSAGE_MAP()
public:
    CStaticLink() = default;

    // Called (reflected from the parent) before the label draws its text.
    HBRUSH CtlColor(CDC* dc, UINT controlType);
    // Called (reflected) when the label is clicked.
    void OnClicked();

    COLORREF m_unvisitedColour = RGB(0, 0, 255);
    COLORREF m_visitedColour = RGB(128, 0, 128);
    BOOL m_visited = FALSE;
    CString m_link;        // taken from the label's text at the first click
    CFont m_underlineFont;
};
