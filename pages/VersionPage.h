// CVersionPage: the General page. It shows the current adapter's driver and
// hardware facts, as the adapter's plug-in reports them by summary index.
#pragma once
#include "MyStatic.h"
#include "PropertySheet.h"

class CAdapterSet;

class CVersionPage : public CPropertyPage {
public:
    explicit CVersionPage(CAdapterSet& adapters);

    BOOL OnInitDialog() override;

    // Shows the current adapter's summary; with no adapter, empties the fields.
    // Called when the page starts and after every change of adapter.
    void UpdateCardSummary();

    CMyStatic m_notice;

private:
    CAdapterSet& m_adapters;
};
