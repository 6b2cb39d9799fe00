// CMyStatic: a static text that colours itself dark red and underlined, on
// the parent's background.
#pragma once
#include "Controls.h"
#include "Gdi.h"

class CMyStatic : public CStatic {
    DECLARE_MESSAGE_MAP()
public:
    CMyStatic() = default;

    // Called (reflected from the parent) before the control draws its text.
    HBRUSH CtlColor(CDC* dc, UINT controlType);

    CFont m_font;   // underlined copy of the control's font, made on first need
};

constexpr COLORREF NOTICE_COLOUR = RGB(128, 0, 0);
