#include "ControlPanel.h"
#include "Guard.h"
#include "ModuleState.h"

CControlPanel* CControlPanel::s_applet = nullptr;

CControlPanel::CControlPanel()
{
    s_applet = this;
}

LONG CControlPanel::OnDblClk(HWND, LPARAM, LPARAM)
{
    return 0;
}

LONG CControlPanel::OnExit()
{
    return 0;
}

LONG CControlPanel::OnGetCount()
{
    return 1;
}

LONG CControlPanel::OnInit()
{
    AFX_MODULE_STATE* state = AfxGetModuleState();
    if (state->m_hCurrentInstanceHandle)
        state->m_hCurrentResourceHandle = state->m_hCurrentInstanceHandle;
    return 1;
}

LONG CControlPanel::OnNewInquire(LPARAM, LPARAM lParam2)
{
    HICON icon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(1));
    FillNewCplInfo(reinterpret_cast<NEWCPLINFOA*>(lParam2), icon, "Applet", "Raw Cpl Applet");
    return 0;
}

LONG CControlPanel::OnSelect(LPARAM, LPARAM)
{
    return 1;
}

LONG CControlPanel::OnStop(LPARAM, LPARAM)
{
    return 1;
}

void CControlPanel::FillNewCplInfo(NEWCPLINFOA* info, HICON icon, LPCSTR name, LPCSTR description)
{
    if (!info)
        return;
    info->dwSize = sizeof(NEWCPLINFOA);
    info->dwFlags = 0;
    info->dwHelpContext = 0;
    info->lData = 0;
    info->hIcon = icon;
    lstrcpynA(info->szName, name, sizeof info->szName);
    lstrcpynA(info->szInfo, description, sizeof info->szInfo);
    info->szHelpFile[0] = '\0';
}

LONG APIENTRY CControlPanel::CPlApplet(HWND hwndCPl, UINT uMsg, LPARAM lParam1, LPARAM lParam2)
{
    CControlPanel* applet = s_applet;
    if (!applet)
        return 1;
    // The host is another module: nothing thrown may reach it. A message that
    // failed answers as a failure: no applet for CPL_INIT and CPL_GETCOUNT,
    // nonzero for the rest.
    LONG failure = uMsg == CPL_INIT || uMsg == CPL_GETCOUNT ? 0 : 1;
    return AfxContained(failure, [&] { return applet->Dispatch(hwndCPl, uMsg, lParam1, lParam2); });
}

LONG CControlPanel::Dispatch(HWND hwndCPl, UINT uMsg, LPARAM lParam1, LPARAM lParam2)
{
    switch (uMsg) {
    case CPL_INIT:
        return OnInit();
    case CPL_GETCOUNT:
        return OnGetCount();
    case CPL_INQUIRE:
        return 0;
    case CPL_SELECT:
        return OnSelect(lParam1, lParam2);
    case CPL_DBLCLK:
        return OnDblClk(hwndCPl, lParam1, lParam2);
    case CPL_STOP:
        return OnStop(lParam1, lParam2);
    case CPL_EXIT:
        return OnExit();
    case CPL_NEWINQUIRE:
        return OnNewInquire(lParam1, lParam2);
    case CPL_STARTWPARMSA:
    case CPL_STARTWPARMSW:
        // Not handled: a host that starts the applet from a command line
        // ("control kr220dia.cpl") goes on to CPL_DBLCLK only on 0.
        return 0;
    default:
        return 1;
    }
}
