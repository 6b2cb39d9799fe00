/*
 * Creates and releases GDI handles for the wrapper objects. New fonts go through Attach, which
 * turns a failed creation into FALSE. A device context records whether it was created here, and
 * its destructor deletes it only then.
 */
#include "Gdi.h"
#include <cstdlib>

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach clears the member first, so a later call or the destructor finds nothing left to
    // delete.
    return ::DeleteObject(Detach());
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* font)
{
    return Attach(::CreateFontIndirectA(font));
}

BOOL CFont::CreatePointFont(int pointSizeTenths, LPCSTR faceName)
{
    LOGFONTA font = {};
    HDC screen = ::GetDC(nullptr);
    // Tenths of a point to logical units of the screen.
    POINT size = { 0, ::MulDiv(pointSizeTenths, ::GetDeviceCaps(screen, LOGPIXELSY), 720) };
    ::ReleaseDC(nullptr, screen);
    // A negative height asks for character height without internal leading. At 96 dots per inch,
    // 90 tenths of a point give 90 * 96 / 720 = 12, so -12.
    font.lfHeight = -abs(size.y);
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(font.lfFaceName, faceName, LF_FACESIZE);
    return CreateFontIndirect(&font);
}

BOOL CFont::CreateUnderlinedCopy(HFONT font)
{
    if (!font)
        return FALSE;
    LOGFONTA description = {};
    ::GetObjectA(font, sizeof description, &description);
    description.lfUnderline = TRUE;
    return CreateFontIndirect(&description);
}

CDC::~CDC()
{
    if (m_owned && m_hDC)
        ::DeleteDC(m_hDC);
}

BOOL CDC::CreateCompatibleDC(CDC* other)
{
    m_hDC = ::CreateCompatibleDC(other ? other->m_hDC : nullptr);
    m_owned = m_hDC != nullptr;
    return m_owned;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF colour)
{
    // Opaque text output with no text paints just the rectangle in the background colour, so no
    // brush is needed; the previous colour is put back afterwards.
    COLORREF previous = ::SetBkColor(m_hDC, colour);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, previous);
}

CPaintDC::CPaintDC(HWND window) : m_hWnd(window)
{
    Attach(::BeginPaint(window, &m_ps));
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint has already released the context, so the base destructor must not find the handle.
    Detach();
}
