/*
 * Keeps one shell notification record and sends it with each add, change or removal. The record's
 * hIcon doubles as the state: non-null means the icon counts as shown, and that decides the next
 * operation. The owner sets the callback window first, then the icon; mouse messages go to that
 * window, which hands them to HandleTrayEvent.
 */
#include "TrayIcon.h"
#include "ModuleState.h"
#include "Shell.h"

namespace {
// The first form of the record, which every shell reads, holds 64 tip characters.
const int TIP_SIZE = 64;
}

CTrayIcon::CTrayIcon(UINT id) : m_record()
{
    m_record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    m_record.uID = id;
    lstrcpynA(m_record.szTip, AfxLoadString(id), TIP_SIZE);
}

CTrayIcon::~CTrayIcon()
{
    RemoveIcon();
}

void CTrayIcon::SetCallbackWindow(CWnd* window, UINT message)
{
    m_record.hWnd = window ? window->m_hWnd : nullptr;
    m_record.uCallbackMessage = message;
}

BOOL CTrayIcon::SetIconAndTip(HICON icon, LPCSTR tip)
{
    m_record.uFlags = 0;
    DWORD operation;
    if (icon) {
        // With no icon shown, a first call adds and a second changes; if that change fails, hIcon
        // is cleared below and a third call adds again.
        operation = m_record.hIcon ? NIM_MODIFY : NIM_ADD;
        m_record.hIcon = icon;
        m_record.uFlags = NIF_ICON;
    } else {
        if (!m_record.hIcon)
            return TRUE;
        operation = NIM_DELETE;
    }
    // At most 63 characters and the NUL fit; a longer tip is cut.
    if (tip)
        lstrcpynA(m_record.szTip, tip, TIP_SIZE);
    m_record.uFlags |= RecordFlags();

    BOOL result = AfxShellNotifyIcon(operation, &m_record);
    // After a removal or any failure the icon counts as not shown, so the
    // next icon is added afresh.
    if (operation == NIM_DELETE || !result)
        m_record.hIcon = nullptr;
    return result;
}

UINT CTrayIcon::RecordFlags() const
{
    UINT flags = 0;
    if (m_record.szTip[0])
        flags |= NIF_TIP;
    if (m_record.uCallbackMessage && m_record.hWnd)
        flags |= NIF_MESSAGE;
    return flags;
}

BOOL CTrayIcon::AddAgain()
{
    if (!IsShown())
        return TRUE;
    m_record.uFlags = NIF_ICON | RecordFlags();
    // A shell that kept the icon refuses to add it twice: then it is changed.
    BOOL result = AfxShellNotifyIcon(NIM_ADD, &m_record) || AfxShellNotifyIcon(NIM_MODIFY, &m_record);
    if (!result)
        m_record.hIcon = nullptr;
    return result;
}

LRESULT CTrayIcon::HandleTrayEvent(WPARAM id, LPARAM mouseMessage)
{
    if (id != m_record.uID)
        return 0;
    if (mouseMessage != WM_RBUTTONUP && mouseMessage != WM_LBUTTONDBLCLK)
        return 0;

    LPCSTR name = MAKEINTRESOURCEA(m_record.uID);
    HMENU menu = LoadMenuA(AfxFindResourceHandle(name, MAKEINTRESOURCEA(4) /* RT_MENU */), name);
    if (!menu)
        return 0;
    HMENU popup = GetSubMenu(menu, 0);
    if (!popup) {
        DestroyMenu(menu);
        return 0;
    }
    if (mouseMessage == WM_RBUTTONUP) {
        SetMenuDefaultItem(popup, 0, TRUE);
        POINT cursor;
        GetCursorPos(&cursor);
        // Without the foreground, the menu would stay open when the user clicks elsewhere.
        SetForegroundWindow(m_record.hWnd);
        TrackPopupMenu(popup, 0, cursor.x, cursor.y, 0, m_record.hWnd, nullptr);
    } else {
        SendMessageA(m_record.hWnd, WM_COMMAND, GetMenuItemID(popup, 0), 0);
    }
    // Destroying the loaded menu frees its popup too, so popup needs no call of its own.
    DestroyMenu(menu);
    return 1;
}
