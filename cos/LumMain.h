// CLumMain: the "Priorities" page. One list row per rule, New, Edit, Delete,
// On and Off for the selected rule, and the switch for prioritisation as a
// whole. It changes the dialog's rules at once; only the main dialog's OK
// stores and sends them.
#pragma once
#include "Controls.h"
#include "PriorityList.h"
#include "PropertySheet.h"

// The row text of a rule: name, mark, protocols, start, end and priority,
// separated by tabs.
CString FormatPriorityRow(const PriorityEntry& entry);
// The note under the list about stored rules the page cannot show; empty
// when there are none.
CString SkippedRulesText(size_t count);
// The note under the list when the switched-on rules make more entries than
// the driver's table holds; empty when they fit.
CString DriverLimitText(size_t entries);

class CLumMain : public CPropertyPage {
    DECLARE_MESSAGE_MAP()
public:
    // The page shows and changes the rules of the dialog that holds it.
    explicit CLumMain(CPriorityRules& rules);

    BOOL OnInitDialog() override;
    // Shows the rule list and the switch afresh, each rule getting a new row id,
    // and what the user may do with them.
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
    // Editing only for a user who may store the rules, and the notes under
    // the switch and under the list.
    void ShowNotes();
    // The note about the driver's limit, after any change to the rules.
    void ShowDriverLimit();
    // Runs the rule dialog on edit; true when its OK took the input.
    bool RunRuleDialog(PriorityEntry& edit);

    CPriorityRules& m_rules;
};
