#include "DiagApplet.h"
#include "AdapterSet.h"
#include "Branding.h"
#include "DiagDialog.h"
#include "ModuleState.h"
#include "NicCard.h"
#include "resource.h"
#include <cstdio>
#include <cstdlib>
#include <exception>

void term_func()
{
    fputs("term_func was called by terminate.", stdout);
    fflush(stdout);
    exit(-1);
}

LONG CDiagApplet::OnDblClk(HWND, LPARAM, LPARAM)
{
    // A host that opens the applet again while its dialog runs gets that one.
    if (m_pDialog) {
        m_pDialog->OnTrayOpen();
        return 0;
    }
    // Each opening lists the adapters afresh and releases them when it ends.
    CAdapterSet adapters;
    m_adapters = &adapters;
    m_pDialog = new CDiagDialog(nullptr, adapters);
    std::set_terminate(&term_func);
    m_pDialog->DoModal();
    delete m_pDialog;
    m_pDialog = nullptr;
    m_adapters = nullptr;
    // The branding copies stay until the host unloads the applet (OnExit),
    // so a later CPL_NEWINQUIRE or run in this load still shows them.
    return 0;
}

LONG CDiagApplet::OnExit()
{
    FreeBranding();
    return 0;
}

LONG CDiagApplet::OnInit()
{
    LoadBranding();
    return 1;
}

LONG CDiagApplet::OnNewInquire(LPARAM, LPARAM lParam2)
{
    LPCSTR iconName = BrandingText("Icon Name");
    char description[64];
    snprintf(description, sizeof description, "%s Control Panel Applet", iconName);
    HICON icon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_APPLET));
    FillNewCplInfo(reinterpret_cast<NEWCPLINFOA*>(lParam2), icon, iconName, description);
    return 0;
}

void CDiagApplet::ForwardLogText(const CString* text)
{
    if (!m_adapters)
        return;
    if (CNicCard* card = m_adapters->GetCurrentCard())
        card->AddLogText(text);
}
