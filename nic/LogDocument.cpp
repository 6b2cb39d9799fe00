#include "LogDocument.h"

CLogDocument::CLogDocument()
{
    // The document lives inside its adapter and is never deleted on its own.
    m_bAutoDelete = FALSE;
}

void CLogDocument::AddText(const CString& text)
{
    m_lines.AddTail(text);
    if (m_lines.GetCount() > m_limit)
        m_lines.RemoveHead();
}
