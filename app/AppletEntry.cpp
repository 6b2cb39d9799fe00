// The plain "CPlApplet" name that Control Panel hosts look up, beside the
// class's own exported entry.
#include "ControlPanel.h"

extern "C" __declspec(dllexport) LONG APIENTRY CPlApplet(HWND hwndCPl, UINT uMsg, LPARAM lParam1, LPARAM lParam2)
{
    return CControlPanel::CPlApplet(hwndCPl, uMsg, lParam1, lParam2);
}
