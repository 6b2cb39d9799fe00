// A fixture for tests of the main dialog: a fresh registry key for the test
// program, scenario files for the simulated plug-ins, and a run of the real
// dialog with the test's checks done from inside its modal loop.
#pragma once
#include "TestSupport.h"
#include "DialogProbe.h"
#include "AdapterSet.h"
#include "DiagDialog.h"
#include "NicCard.h"
#include "resource.h"
#include <gtest/gtest.h>
#include <memory>

class DialogFixture : public ::testing::Test {
protected:
    DialogFixture() : m_key("SOFTWARE\\" + ProgramBaseName()) {}

    void SetNicDlls(const std::string& value) { m_key.SetString("nicdlls", value); }
    void SetScenario(const std::string& plugin, const std::string& scenario)
    {
        m_scenarios.push_back(std::make_unique<SimScenarioFile>(plugin, scenario));
    }

    // Runs a new main dialog on a new adapter set and calls body while it is
    // up. The dialog is deleted afterwards, then the set, as the applet does.
    void RunDialog(const std::function<void(CDiagDialog&)>& body)
    {
        CAdapterSet adapters;
        auto* dialog = new CDiagDialog(nullptr, adapters);
        bool ran = false;
        RunDialogWith(*dialog, [&] {
            ran = true;
            body(*dialog);
        });
        delete dialog;
        EXPECT_TRUE(ran) << "the dialog did not open";
    }

    HWND CardList(CDiagDialog& dialog) { return Probe(dialog).CardList()->m_hWnd; }

    ScratchRegistryKey m_key;
    std::vector<std::unique_ptr<SimScenarioFile>> m_scenarios;
};

// Clicks item index of a list box with the left mouse button.
inline void ClickListItem(HWND listBox, int index)
{
    RECT item = {};
    SendMessageA(listBox, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    LPARAM point = MAKELPARAM(item.left + 40, (item.top + item.bottom) / 2);
    SendMessageA(listBox, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(listBox, WM_LBUTTONUP, 0, point);
    PumpMessages(50);
}

// The property sheet inside the main dialog.
inline HWND SheetOf(CDiagDialog& dialog)
{
    return Probe(dialog).Sheet().m_hWnd;
}
