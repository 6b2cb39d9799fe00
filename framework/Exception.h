// Exceptions thrown by pointer, as the window procedures expect: a handler
// throws `new CSomeException(...)`, the shared window procedure catches the
// CException pointer, reports it and deletes it.
#pragma once
#include "Object.h"

class CException : public CObject {
public:
    explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}

    // Copies the message into buffer (at most maxChars characters including
    // the NUL); FALSE when the exception carries no message.
    virtual BOOL GetErrorMessage(LPSTR buffer, UINT maxChars, UINT* helpContext = nullptr) const;

    // Shows the message in a message box of the given type and returns the
    // button the user chose.
    virtual int ReportError(UINT type = MB_OK) const;

    // Deletes the object when it was created on the heap with auto-delete on.
    void Delete();

    BOOL m_bAutoDelete;
};

class CSimpleException : public CException {
public:
    enum { MESSAGE_SIZE = 128 };

    explicit CSimpleException(BOOL autoDelete = TRUE) : CException(autoDelete) {}
    BOOL GetErrorMessage(LPSTR buffer, UINT maxChars, UINT* helpContext = nullptr) const override;

protected:
    // Stores text, cut to MESSAGE_SIZE - 1 characters.
    void SetMessage(LPCSTR text);

    char m_szMessage[MESSAGE_SIZE] = {};
    BOOL m_bInitialized = FALSE;
};
