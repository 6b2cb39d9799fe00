// The simulated adapter's own property page.
#pragma once
#include "PropertySheet.h"

class CSimPage : public CPropertyPage {
public:
    explicit CSimPage(LPCSTR adapterName);
    ~CSimPage() override;

    BOOL OnInitDialog() override;

private:
    CString m_adapterName;
};

// Called by a page being deleted, so the plug-in never hands it out again.
void SimForgetPage(CSimPage* page);
