// CDocument: the base of the program's document classes.
#pragma once
#include "CmdTarget.h"

class CDocument : public CCmdTarget {
    DECLARE_MESSAGE_MAP()
public:
    CDocument() = default;

    // FALSE for documents that are members of another object.
    BOOL m_bAutoDelete = TRUE;
};
