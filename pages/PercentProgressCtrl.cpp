/*
 * Range, position and text meet in OnPaint, which builds the whole bar on an offscreen surface
 * that then copies it to the window. SetPos repaints at once, but only when the bar's pixel width
 * differs from the one it last recorded; a changed text merely invalidates. Size and text messages
 * go to the underlying control first, while OnGetText answers from the stored text.
 */
#include "PercentProgressCtrl.h"
#include "OffscreenDC.h"
#include <cstring>

BEGIN_MESSAGE_MAP(CPercentProgressCtrl, CProgressCtrl)
    ON_MESSAGE(WM_ERASEBKGND, &CPercentProgressCtrl::OnEraseBackground)
    ON_WM_PAINT()
    ON_MESSAGE(WM_SIZE, &CPercentProgressCtrl::OnSize)
    ON_MESSAGE(WM_SETTEXT, &CPercentProgressCtrl::OnSetText)
    ON_MESSAGE(WM_GETTEXT, &CPercentProgressCtrl::OnGetText)
END_MESSAGE_MAP()

CPercentProgressCtrl::CPercentProgressCtrl()
    : m_barColour(GetSysColor(COLOR_HIGHLIGHT)),
      m_backgroundColour(GetSysColor(COLOR_WINDOW)),
      m_textOverBackgroundColour(GetSysColor(COLOR_HIGHLIGHT)),
      m_textOverBarColour(GetSysColor(COLOR_WINDOW))
{
}

void CPercentProgressCtrl::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
}

double CPercentProgressCtrl::Fraction() const
{
    if (m_upper == m_lower)
        return 0.0;
    // Not clamped: position 150 in a range of 0 to 100 gives 1.5.
    return static_cast<double>(m_position - m_lower) / static_cast<double>(m_upper - m_lower);
}

int CPercentProgressCtrl::SetPos(int position)
{
    if (!m_hWnd)
        return -1;
    int previous = m_position;
    m_position = position;

    RECT client;
    GetClientRect(&client);
    int width = static_cast<int>(Fraction() * (client.right - client.left));
    // With a range of 0 to 1000 on 200 pixels, positions 6 and 9 both give width 1, so moving
    // between them repaints nothing.
    if (width != m_lastBarWidth) {
        m_lastBarWidth = width;
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return previous;
}

void CPercentProgressCtrl::OnPaint()
{
    CPaintDC paint(m_hWnd);
    if (m_lower >= m_upper)
        return;   // nothing to show; the paint still counts as done

    RECT client;
    GetClientRect(&client);
    const double fraction = Fraction();
    // Declared after paint, so it is destroyed first and copies its bitmap while the window's
    // paint context is still open.
    COffscreenDC dc(&paint);

    RECT filled = client;
    filled.right = client.left + static_cast<int>((client.right - client.left) * fraction);
    RECT rest = client;
    rest.left = filled.right;
    dc.FillSolidRect(&filled, m_barColour);
    dc.FillSolidRect(&rest, m_backgroundColour);

    CString text = m_text;
    if (text.IsEmpty())
        text.Format("%d%%", static_cast<int>(fraction * 100.0));

    // The dialog's own font, so the bar reads like the rest of the page.
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(::GetParent(m_hWnd), WM_GETFONT, 0, 0));
    if (font)
        dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    const struct {
        const RECT& part;
        COLORREF colour;
    } passes[] = { { filled, m_textOverBarColour }, { rest, m_textOverBackgroundColour } };
    // Both passes centre the same text in the full client area and differ only in clip and colour,
    // so the glyphs line up across the edge.
    for (const auto& pass : passes) {
        // Clips only ever shrink by intersection; without the restore the second pass would have
        // nothing left to draw in.
        int saved = dc.SaveDC();
        dc.IntersectClipRect(pass.part);
        dc.SetTextColor(pass.colour);
        RECT area = client;
        dc.DrawText(text, &area, format);
        dc.RestoreDC(saved);
    }
}

LRESULT CPercentProgressCtrl::OnSize(WPARAM, LPARAM)
{
    LRESULT result = Default();
    // No position within the range gives -1, so the next SetPos repaints even at an unchanged
    // width.
    m_lastBarWidth = -1;
    return result;
}

LRESULT CPercentProgressCtrl::OnSetText(WPARAM, LPARAM l)
{
    LRESULT result = Default();
    LPCSTR text = reinterpret_cast<LPCSTR>(l);
    if (!text)
        text = "";
    if (strcmp(text, m_text) != 0) {
        m_text = text;
        Invalidate(TRUE);
    }
    return result;
}

LRESULT CPercentProgressCtrl::OnGetText(WPARAM w, LPARAM l)
{
    auto size = static_cast<int>(w);
    auto* buffer = reinterpret_cast<char*>(l);
    if (!buffer || size <= 0)
        return 0;
    // Copies at most size - 1 characters plus the terminator: "Ready" with size 4 gives "Rea" and
    // returns 3.
    lstrcpynA(buffer, m_text, size);
    return static_cast<LRESULT>(strlen(buffer));
}
