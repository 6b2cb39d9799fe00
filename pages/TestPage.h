// CTestPage: the Diagnostics page of the main dialog's sheet, on template 4112.
#pragma once
#include "PropertySheet.h"

class CTestPage : public CPropertyPage {
public:
    CTestPage();
};
