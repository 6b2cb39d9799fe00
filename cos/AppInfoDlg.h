// CAppInfoDlg: the "Application Information" dialog, where one rule is entered
// (new mode, empty name) or changed (edit mode). It reads and fills the
// rules' EditEntry; EditEntry.accepted tells the caller that OK passed every
// check.
#pragma once
#include "Dialog.h"
#include "PriorityList.h"

class CAppInfoDlg : public CDialog {
public:
    explicit CAppInfoDlg(CPriorityRules& rules, CWnd* parent = nullptr);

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

    CPriorityRules& m_rules;
    PriorityEntry& m_entry;   // the rules' EditEntry
    bool m_editMode = false;
};
