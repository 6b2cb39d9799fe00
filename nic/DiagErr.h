// CDiagErr: the program's exception, carrying one message of at most 127
// characters. Thrown as a heap pointer; the framework reports and deletes it.
#pragma once
#include "Exception.h"
#include "String.h"

class CDiagErr : public CSimpleException {
public:
    explicit CDiagErr(const CString& text);
};

// The system's text for an error code, allocated by the system (free it with
// LocalFree), or null when the system has none.
char* FormatSystemMessage(DWORD code);
