// CDiagErr: the program's exception, carrying one message of at most 127
// characters. Thrown as a heap pointer; the framework reports and deletes it.
#pragma once
#include "Exception.h"
#include "String.h"

class CDiagErr : public CSimpleException {
public:
    explicit CDiagErr(const CString& text);
};
