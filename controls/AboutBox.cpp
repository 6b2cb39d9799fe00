/*
 * Fills the About dialog as it opens, with branding text, the file version and a build stamp. The
 * stamp needs a weekday, which the compiler's date lacks, so it is calculated.
 */
#include "AboutBox.h"
#include "Branding.h"
#include "FileVersionInfo.h"
#include "ModuleState.h"
#include "resource.h"
#include <cstdlib>
#include <cstring>

BEGIN_MESSAGE_MAP(CAboutBox, CDialog)
END_MESSAGE_MAP()

CAboutBox::CAboutBox(CWnd* parent) : CDialog(IDD_ABOUT, parent)
{
}

BOOL CAboutBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_link.SubclassDlgItem(IDC_ABOUT_LINK, this);
    m_link.SetWindowText(BrandingText("Company URL"));

    CFileVersionInfo version;
    version.Load(AfxGetResourceHandle());
    CString line;
    line.Format("Applet version: %s", version.GetString("FileVersion").GetString());
    GetDlgItem(IDC_ABOUT_VERSION).SetWindowText(line);
    GetDlgItem(IDC_ABOUT_BUILD).SetWindowText(BuildTimeStamp());
    GetDlgItem(IDC_ABOUT_COPYRIGHT).SetWindowText(BrandingText("LegalCopyright"));
    return TRUE;
}

// The macros give the time this source file was compiled; a build that does not recompile it keeps
// the old stamp.
CString BuildTimeStamp()
{
    // __DATE__ is "Mmm dd yyyy" with the day padded by a blank.
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    static const char* const weekdays[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    const char* date = __DATE__;
    // "May" is found at offset 12, so 12 / 3 + 1 gives month 5.
    int month = static_cast<int>((strstr(months, CString(date).Left(3)) - months) / 3) + 1;
    int day = atoi(date + 4);
    int year = atoi(date + 7);
    // Day of the week (Sakamoto's method).
    static const int offsets[] = { 0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4 };
    int y = month < 3 ? year - 1 : year;
    // For 1 May 2000: 2000 + 500 - 20 + 5 + 0 + 1 = 2486, and 2486 % 7 = 1, "Mon".
    int weekday = (y + y / 4 - y / 100 + y / 400 + offsets[month - 1] + day) % 7;
    CString stamp;
    stamp.Format("%s %.3s %2d %s %d", weekdays[weekday], date, day, __TIME__, year);
    return stamp;
}
