// CVersionPage: the General page of the main dialog's sheet, on template 4096.
#pragma once
#include "PropertySheet.h"

class CVersionPage : public CPropertyPage {
public:
    CVersionPage();
};
