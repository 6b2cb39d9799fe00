// CDocument: the base of the program's document classes.
#pragma once
#include "CmdTarget.h"

class CDocument : public CCmdTarget {
    DECLARE_MESSAGE_MAP()
public:
    CDocument() = default;

    // Called when a new, empty document starts.
    virtual BOOL OnNewDocument() { return TRUE; }
    // Called to open the document from a file.
    virtual BOOL OnOpenDocument(LPCSTR) { return TRUE; }

    // FALSE for documents that are members of another object.
    BOOL m_bAutoDelete = TRUE;
};
