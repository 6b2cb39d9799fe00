/*
 * Supplies the text of exceptions and shows it: ReportError asks the virtual GetErrorMessage, so a
 * derived class changes the report by overriding that alone.
 */
#include "Exception.h"
#include "ModuleState.h"
#include <cstring>

BOOL CException::GetErrorMessage(LPSTR buffer, UINT maxChars, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (buffer && maxChars > 0)
        buffer[0] = '\0';
    return FALSE;
}

int CException::ReportError(UINT type) const
{
    char text[512];
    if (!GetErrorMessage(text, sizeof text))
        lstrcpynA(text, "No error message is available.", sizeof text);
    return MessageBoxA(GetActiveWindow(), text, AfxGetAppName(), type);
}

void CException::Delete()
{
    // The object may be gone after this call, so the caller must not touch it again.
    if (m_bAutoDelete)
        delete this;
}

BOOL CSimpleException::GetErrorMessage(LPSTR buffer, UINT maxChars, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!m_bInitialized || !buffer || maxChars == 0) {
        // On failure the buffer still becomes an empty string, if there is room for one.
        if (buffer && maxChars > 0)
            buffer[0] = '\0';
        return FALSE;
    }
    lstrcpynA(buffer, m_szMessage, static_cast<int>(maxChars));
    return TRUE;
}

void CSimpleException::SetMessage(LPCSTR text)
{
    // Cuts and terminates: of 200 characters, 127 are kept. Null is stored as an empty message.
    lstrcpynA(m_szMessage, text ? text : "", MESSAGE_SIZE);
    m_bInitialized = TRUE;
}
