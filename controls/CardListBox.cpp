#include "CardListBox.h"

namespace {
const int PICTURE_MARGIN = 2;      // around the picture, left and top
const int TEXT_GAP = 3;            // between the picture's margin and the text
const int EXTRA_ITEM_HEIGHT = 10;  // 2 above the picture, 8 below
const COLORREF DISABLED_TEXT = RGB(128, 128, 128);
}

int CCardListBox::AddCard(LPCSTR name, CBitmap* picture)
{
    int index = AddString(name);
    if (index < 0)
        return index;
    if (picture && index < MAX_PICTURES) {
        m_pictures[index] = picture;
        BITMAP info = {};
        picture->GetBitmap(&info);
        SetItemHeight(index, static_cast<UINT>(info.bmHeight + EXTRA_ITEM_HEIGHT));
    }
    return index;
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
        CBitmap* picture = index < MAX_PICTURES ? m_pictures[index] : nullptr;
        if (picture) {
            int saved = dc.SaveDC();
            BITMAP info = {};
            picture->GetBitmap(&info);
            CDC memory;
            memory.CreateCompatibleDC(&dc);
            HGDIOBJ oldBitmap = memory.SelectObject(*picture);
            dc.BitBlt(item->rcItem.left + PICTURE_MARGIN, item->rcItem.top + PICTURE_MARGIN, info.bmWidth,
                      info.bmHeight, &memory, 0, 0, SRCCOPY);
            memory.SelectObject(oldBitmap);
            textRect.left = item->rcItem.left + info.bmWidth + PICTURE_MARGIN + TEXT_GAP;
            dc.RestoreDC(saved);
        }

        CString name = GetText(index);
        dc.FillSolidRect(&textRect, background);
        dc.DrawText(name, &textRect, DT_NOCLIP);

        dc.SetTextColor(oldText);
        dc.SetBkColor(oldBackground);
    }

    if (item->itemAction & ODA_FOCUS)
        dc.DrawFocusRect(&item->rcItem);
    dc.Detach();
}
