#include "MyStatic.h"

BEGIN_MESSAGE_MAP(CMyStatic, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

HBRUSH CMyStatic::CtlColor(CDC* dc, UINT)
{
    // Only text statics (left, centred, right) are coloured here.
    if ((GetStyle() & 0xFF) > SS_RIGHT)
        return nullptr;

    if (!m_font.m_hObject)
        m_font.CreateUnderlinedCopy(GetFont());   // asked again next time when there is none
    if (m_font.m_hObject)
        dc->SelectObject(m_font);
    dc->SetTextColor(NOTICE_COLOUR);
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}
