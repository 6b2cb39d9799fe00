// CCardListBox: the adapter list of the main dialog. Each item is drawn as the
// plug-in's picture with the adapter's name beside it.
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

    void DrawItem(DRAWITEMSTRUCT* item) override;
    void MeasureItem(MEASUREITEMSTRUCT* item) override;

    CBitmap* m_pictures[MAX_PICTURES] = {};
};
