#include "TestPage.h"
#include "resource.h"

CTestPage::CTestPage() : CPropertyPage(IDD_TESTS)
{
    // The page's log view is a RICHEDIT control, whose class comes from this library.
    LoadLibraryA("RICHED32.DLL");
}
