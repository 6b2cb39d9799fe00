// CLumMain: the "Priorities" page. One list row per rule, New, Edit, Delete,
// On and Off for the selected rule, and the switch for prioritisation as a
// whole. It changes the rule list at once; only the main dialog's OK stores
// and sends the rules.
#pragma once
#include "Controls.h"
#include "PriorityList.h"
#include "PropertySheet.h"

// The row text of a rule: name, mark, protocols, start, end and priority,
// separated by tabs.
CString FormatPriorityRow(const PriorityEntry& entry);

class CLumMain : public CPropertyPage {
    DECLARE_MESSAGE_MAP()
public:
    CLumMain();

    BOOL OnInitDialog() override;
    // Shows the rule list and the switch afresh, each rule getting a new row id.
    void ShowRules();

    void OnEnabled();
    void OnDisabled();
    void OnNew();
    void OnEdit();
    void OnDelete();
    void OnSwitchOn();
    void OnSwitchOff();

private:
    CListBox RuleList() const;
    // The rule of the selected row, or null; *row gets the row's index.
    PriorityEntry* SelectedRule(int* row) const;
    void AddRow(const PriorityEntry& entry);
    void ShowRuleAgain(int row, const PriorityEntry& entry);
    void SwitchSelected(int32_t enabled);
};
