#include "LogDocument.h"

BEGIN_MESSAGE_MAP(CLogDocument, CDocument)
END_MESSAGE_MAP()

CLogDocument::CLogDocument() : m_lines(10)
{
    // The document lives inside its adapter and is never deleted on its own.
    m_bAutoDelete = FALSE;
}

BOOL CLogDocument::OnNewDocument()
{
    return CDocument::OnNewDocument() ? 1 : 0;
}

void CLogDocument::AddText(const CString& text)
{
    m_lines.AddTail(text);
    if (m_lines.GetCount() > m_limit)
        m_lines.RemoveHead();
    ++m_count;
}

BOOL CLogDocument::OnOpenDocument(LPCSTR path)
{
    return CDocument::OnOpenDocument(path) ? 1 : 0;
}
