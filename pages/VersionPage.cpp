#include "VersionPage.h"
#include "resource.h"

CVersionPage::CVersionPage() : CPropertyPage(IDD_GENERAL)
{
}
