// CControlPanel: the Control Panel applet base. The host calls the exported
// CPlApplet, which hands each Control Panel message to the one applet object.
#pragma once
#include <windows.h>
#include <cpl.h>

class CControlPanel {
public:
    CControlPanel();
    virtual ~CControlPanel() = default;

    // Called when the user opens the applet (CPL_DBLCLK).
    virtual LONG OnDblClk(HWND hwndCPl, LPARAM lParam1, LPARAM lParam2);
    // Called before the host unloads the applet (CPL_EXIT).
    virtual LONG OnExit();
    // Called to ask how many applets the file holds (CPL_GETCOUNT).
    virtual LONG OnGetCount();
    // Called first after the host loaded the file (CPL_INIT).
    virtual LONG OnInit();
    // Called to describe the applet in a NEWCPLINFOA record (CPL_NEWINQUIRE).
    virtual LONG OnNewInquire(LPARAM lParam1, LPARAM lParam2);
    // Called when the user selects the applet's icon (CPL_SELECT).
    virtual LONG OnSelect(LPARAM lParam1, LPARAM lParam2);
    // Called once per applet before CPL_EXIT (CPL_STOP).
    virtual LONG OnStop(LPARAM lParam1, LPARAM lParam2);

    // The Control Panel entry. The parameters are pointer-sized so that the
    // record pointer of CPL_NEWINQUIRE arrives whole in a 64-bit host.
    static __declspec(dllexport) LONG APIENTRY CPlApplet(HWND hwndCPl, UINT uMsg, LPARAM lParam1, LPARAM lParam2);

protected:
    // Hands one Control Panel message to the operation that handles it.
    LONG Dispatch(HWND hwndCPl, UINT uMsg, LPARAM lParam1, LPARAM lParam2);
    // Fills a NEWCPLINFOA record; texts too long for a field are cut.
    static void FillNewCplInfo(NEWCPLINFOA* info, HICON icon, LPCSTR name, LPCSTR description);

private:
    static CControlPanel* s_applet;   // the last constructed applet
};
