// COffscreenDC: a drawing surface that collects one paint in a bitmap and
// copies it to its target in one block when destroyed, so nothing flickers.
// Callers draw in the target's coordinates. A printer is drawn on directly.
#pragma once
#include "Gdi.h"

class COffscreenDC : public CDC {
public:
    explicit COffscreenDC(CDC* target);
    ~COffscreenDC() override;

private:
    CBitmap m_bitmap;
    HGDIOBJ m_previousBitmap = nullptr;
    CDC* m_target;
    RECT m_rect = {};
    BOOL m_offscreen;
};
