// CLogDocument: an adapter's log. It keeps nothing yet; texts handed to it
// are accepted and dropped.
#pragma once
#include "Document.h"
#include "String.h"

class CLogDocument : public CDocument {
    DECLARE_DYNCREATE(CLogDocument)
    DECLARE_MESSAGE_MAP()
public:
    CLogDocument();

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCSTR path) override;

    CStringList m_lines;
    CString m_text;
    int m_count = 0;
    int m_limit = 400;
};
