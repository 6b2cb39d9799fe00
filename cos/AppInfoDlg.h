// CAppInfoDlg: the "Application Information" dialog, where one rule is entered
// (new mode, empty name) or changed (edit mode). It reads and fills the entry
// it is given; entry.accepted tells the caller that OK passed every check.
#pragma once
#include "Dialog.h"
#include "PriorityList.h"

class CAppInfoDlg : public CDialog {
public:
    // entry: the rule to edit, filled by OK; rules: the others, whose names
    // a new rule may not take.
    CAppInfoDlg(const CPriorityRules& rules, PriorityEntry& entry, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // Each check fills its part of the entry, or shows why the input is
    // refused and returns false.
    bool TakeName();
    bool TakeRange(int box, uint32_t* value);
    bool TakePriority();
    void Warn(LPCSTR text);
    void ShowNumber(int box, uint32_t value);

    const CPriorityRules& m_rules;
    PriorityEntry& m_entry;
    bool m_editMode = false;
};
