// CAddressPage: the page the plug-in adds to the host's sheet. It lists the
// adapter's IP addresses, gateways and DNS servers as they are when the
// page opens.
#pragma once
#include "PropertySheet.h"
#include "IpHelper.h"
#include <string>
#include <vector>

class CAddressPage : public CPropertyPage {
public:
    explicit CAddressPage(const NET_LUID& luid);
    ~CAddressPage() override;

    BOOL OnInitDialog() override;

private:
    void FillList(int id, const std::vector<std::string>& lines);

    NET_LUID m_luid;
};
