// CLogDocument: an adapter's log: the last m_limit texts handed to it, and how
// many it was handed in all.
#pragma once
#include "Document.h"
#include "String.h"

class CLogDocument : public CDocument {
    DECLARE_MESSAGE_MAP()
public:
    CLogDocument();

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCSTR path) override;

    // Keeps text as the newest line; the oldest goes when the log is full.
    void AddText(const CString& text);

    CStringList m_lines;
    CString m_text;
    int m_count = 0;
    int m_limit = 400;
};
