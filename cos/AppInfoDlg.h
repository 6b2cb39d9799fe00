// CAppInfoDlg: the "Application Information" dialog, where one rule is entered
// (new mode, empty name) or changed (edit mode). It reads and fills EditEntry;
// EditEntry.accepted tells the caller that OK passed every check.
#pragma once
#include "Dialog.h"

class CAppInfoDlg : public CDialog {
public:
    explicit CAppInfoDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // Each check fills its part of EditEntry, or shows why the input is
    // refused and returns false.
    bool TakeName();
    bool TakeRange(int box, uint32_t* value);
    bool TakePriority();
    void Warn(LPCSTR text);
    void ShowNumber(int box, uint32_t value);

    bool m_editMode = false;
};
