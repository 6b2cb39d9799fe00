#include "SheetFit.h"

namespace {

// The template's size in dialog units ({0, 0} when it cannot be read).
SIZE TemplateSize(const PROPSHEETPAGEA& page)
{
    const BYTE* bytes = nullptr;
    if (page.dwFlags & PSP_DLGINDIRECT) {
        bytes = reinterpret_cast<const BYTE*>(page.pResource);
    } else if (HRSRC found = FindResourceA(page.hInstance, page.pszTemplate, MAKEINTRESOURCEA(5) /* RT_DIALOG */)) {
        bytes = static_cast<const BYTE*>(LockResource(LoadResource(page.hInstance, found)));
    }
    if (!bytes)
        return { 0, 0 };
    const WORD* words = reinterpret_cast<const WORD*>(bytes);
    // An extended template has its size at byte 22, a plain one at byte 14.
    const bool extended = words[0] == 1 && words[1] == 0xFFFF;
    const auto* size = reinterpret_cast<const short*>(bytes + (extended ? 22 : 14));
    return { size[0], size[1] };
}

// The tab control's page area in the sheet's client coordinates.
RECT PageArea(HWND sheet, HWND tab)
{
    RECT area;
    GetClientRect(tab, &area);
    SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    MapWindowPoints(tab, sheet, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

void GrowWindow(HWND window, int dx, int dy)
{
    RECT rect;
    GetWindowRect(window, &rect);
    SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left + dx, rect.bottom - rect.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

void FitSheetToPages(CPropertySheet& sheet, const CWnd& holder)
{
    HWND tab = sheet.GetTabControl();
    if (!sheet.m_hWnd || !tab)
        return;
    RECT needed = {};
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        SIZE units = TemplateSize(sheet.GetPage(i)->m_psp);
        RECT pixels = { 0, 0, units.cx, units.cy };
        MapDialogRect(holder.m_hWnd, &pixels);
        needed.right = pixels.right > needed.right ? pixels.right : needed.right;
        needed.bottom = pixels.bottom > needed.bottom ? pixels.bottom : needed.bottom;
    }
    RECT area = PageArea(sheet.m_hWnd, tab);
    const int dx = needed.right - (area.right - area.left);
    const int dy = needed.bottom - (area.bottom - area.top);
    if ((dx == 0 && dy == 0) || needed.right == 0 || needed.bottom == 0)
        return;

    GrowWindow(sheet.m_hWnd, dx, dy);
    GrowWindow(tab, dx, dy);
    area = PageArea(sheet.m_hWnd, tab);
    // Pages made later take the page area as they are shown; the one on top
    // already exists.
    if (HWND page = reinterpret_cast<HWND>(sheet.SendMessage(PSM_GETCURRENTPAGEHWND)))
        SetWindowPos(page, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}
