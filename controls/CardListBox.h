// CCardListBox: the adapter list of the main dialog. Each item is drawn as the
// plug-in's picture with the adapter's name beside it. The plug-ins' pictures
// are drawn for 96 DPI; at any other DPI the list shows scaled copies.
#pragma once
#include "Controls.h"
#include "Gdi.h"

class CCardListBox : public CListBox {
public:
    CCardListBox() = default;

    // The pictures of the first MAX_PICTURES items are kept; later items are
    // listed with their text only.
    static constexpr int MAX_PICTURES = 10;

    // Appends an adapter; the picture is borrowed and may be null. Returns the
    // item's index, or the list box's negative error.
    int AddCard(LPCSTR name, CBitmap* picture);
    // The picture item index is drawn with, at the screen's DPI (null for none).
    HBITMAP PictureShown(int index) const;

    void DrawItem(DRAWITEMSTRUCT* item) override;
    void MeasureItem(MEASUREITEMSTRUCT* item) override;

    CBitmap* m_pictures[MAX_PICTURES] = {};

private:
    // The height of a line of the list's font.
    int TextHeight() const;

    // Scaled copies of m_pictures, owned; empty at 96 DPI.
    CBitmap m_scaledPictures[MAX_PICTURES];
};
