/*
 * Drawing goes to a bitmap the size of the target's clip box, and the destructor copies it back,
 * so the target must outlive this object.
 */
#include "OffscreenDC.h"

COffscreenDC::COffscreenDC(CDC* target) : m_target(target), m_offscreen(!target->IsPrinting())
{
    if (!m_offscreen) {
        Attach(target->m_hDC);
        return;
    }
    target->GetClipBox(&m_rect);
    CreateCompatibleDC(target);
    m_bitmap.Attach(::CreateCompatibleBitmap(target->m_hDC, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top));
    m_previousBitmap = SelectObject(m_bitmap);
    ::SetWindowOrgEx(m_hDC, m_rect.left, m_rect.top, nullptr);
}

COffscreenDC::~COffscreenDC()
{
    if (!m_offscreen) {
        Detach();   // the target's surface is not ours to delete
        return;
    }
    m_target->BitBlt(m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, this,
                     m_rect.left, m_rect.top, SRCCOPY);
    // A bitmap still selected cannot be deleted, so it is swapped out before m_bitmap is
    // destroyed.
    if (m_previousBitmap)
        SelectObject(m_previousBitmap);
}
