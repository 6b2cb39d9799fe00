/*
 * Keeps and paints a list of adapters, picture on the left and name on the right. AddCard records
 * the picture, scales it if needed and fixes the item's height; DrawItem later paints whichever
 * bitmap PictureShown picks. Pictures are found by item index, so items must stay at the position
 * where they were added.
 */
#include "CardListBox.h"
#include "ScreenScale.h"

namespace {
// Sizes at 96 DPI; ScaleToScreen gives them at the screen's.
const int PICTURE_MARGIN = 2;      // around the picture, left and top
const int TEXT_GAP = 3;            // between the picture's margin and the text
const int EXTRA_ITEM_HEIGHT = 10;  // 2 above the picture, 8 below
const COLORREF DISABLED_TEXT = RGB(128, 128, 128);

// Gives 0 by 0 when the bitmap cannot be read, because info starts zeroed.
SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info = {};
    GetObjectA(bitmap, sizeof info, &info);
    return { info.bmWidth, info.bmHeight };
}
}

int CCardListBox::AddCard(LPCSTR name, CBitmap* picture)
{
    int index = AddString(name);
    if (index < 0)
        return index;
    if (picture && index < MAX_PICTURES) {
        m_pictures[index] = picture;
        // Frees any copy left from an earlier item at this index before a new one is attached.
        m_scaledPictures[index].DeleteObject();
        SIZE size = BitmapSize(*picture);
        if (ScreenDpi() != DESIGN_DPI)
            m_scaledPictures[index].Attach(
                CreateSmoothlyScaledBitmap(*picture, ScaleToScreen(size.cx), ScaleToScreen(size.cy)));
        SIZE shown = BitmapSize(PictureShown(index));
        // The picture with its margins, and never less than the name needs.
        int height = shown.cy + ScaleToScreen(EXTRA_ITEM_HEIGHT);
        int textHeight = TextHeight() + 2 * ScaleToScreen(PICTURE_MARGIN);
        // At 96 DPI a 32-pixel picture with a 16-pixel font gives 42 against 20, so the item is 42
        // high.
        SetItemHeight(index, static_cast<UINT>(height > textHeight ? height : textHeight));
    }
    return index;
}

int CCardListBox::TextHeight() const
{
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    // WM_GETFONT returns null when the control uses the system font.
    HGDIOBJ oldFont = ::SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    ::SelectObject(dc, oldFont);
    ::ReleaseDC(m_hWnd, dc);
    return metrics.tmHeight;
}

HBITMAP CCardListBox::PictureShown(int index) const
{
    if (index < 0 || index >= MAX_PICTURES || !m_pictures[index])
        return nullptr;
    if (m_scaledPictures[index].m_hObject)
        return m_scaledPictures[index];
    return *m_pictures[index];
}

void CCardListBox::MeasureItem(MEASUREITEMSTRUCT*)
{
    // Every item starts at the proposed height; AddCard sets pictured ones.
}

void CCardListBox::DrawItem(DRAWITEMSTRUCT* item)
{
    CDC dc;
    dc.Attach(item->hDC);
    const int index = static_cast<int>(item->itemID);

    // An empty list can send item -1 to show focus; there is then no text or picture to draw, only
    // the focus rectangle below.
    if (index >= 0 && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        const bool enabled = IsWindowEnabled();
        COLORREF text = enabled ? GetSysColor(COLOR_WINDOWTEXT) : DISABLED_TEXT;
        COLORREF background = GetSysColor(COLOR_WINDOW);
        if (enabled && (item->itemState & ODS_SELECTED)) {
            text = GetSysColor(COLOR_HIGHLIGHTTEXT);
            background = GetSysColor(COLOR_HIGHLIGHT);
        }
        COLORREF oldText = dc.SetTextColor(text);
        COLORREF oldBackground = dc.SetBkColor(background);

        RECT textRect = item->rcItem;
        if (HBITMAP picture = PictureShown(index)) {
            int saved = dc.SaveDC();
            SIZE size = BitmapSize(picture);
            const int margin = ScaleToScreen(PICTURE_MARGIN);
            CDC memory;
            memory.CreateCompatibleDC(&dc);
            HGDIOBJ oldBitmap = memory.SelectObject(picture);
            dc.BitBlt(item->rcItem.left + margin, item->rcItem.top + margin, size.cx, size.cy, &memory, 0, 0,
                      SRCCOPY);
            // The bitmap must leave the memory DC, since it can be selected into only one DC at a
            // time.
            memory.SelectObject(oldBitmap);
            // At 96 DPI a 32-pixel picture puts the text 32 + 2 + 3 = 37 pixels from the item's
            // left edge.
            textRect.left = item->rcItem.left + size.cx + margin + ScaleToScreen(TEXT_GAP);
            dc.RestoreDC(saved);
        }

        CString name = GetText(index);
        dc.FillSolidRect(&textRect, background);
        dc.DrawText(name, &textRect, DT_NOCLIP);

        dc.SetTextColor(oldText);
        dc.SetBkColor(oldBackground);
    }

    // Focus rectangles are drawn by XOR, so a second drawing on losing focus erases the first.
    if (item->itemAction & ODA_FOCUS)
        dc.DrawFocusRect(&item->rcItem);
    // The DC came with the message and is not ours to delete.
    dc.Detach();
}
