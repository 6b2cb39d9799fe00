// CAboutBox: the copyright line, the maker's web address as a link, the
// program's file version and the time stamp of the build.
#pragma once
#include "Dialog.h"
#include "StaticLink.h"

class CAboutBox : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    explicit CAboutBox(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

    CStaticLink m_link;
};

// When the program was built, as "Mon May  1 16:39:22 2000".
CString BuildTimeStamp();
