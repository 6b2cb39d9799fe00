// CLogDocument: an adapter's log: the last m_limit texts handed to it.
#pragma once
#include "Document.h"
#include "String.h"

class CLogDocument : public CDocument {
public:
    CLogDocument();

    // Keeps text as the newest line; the oldest goes when the log is full.
    void AddText(const CString& text);

    CStringList m_lines;
    int m_limit = 400;
};
