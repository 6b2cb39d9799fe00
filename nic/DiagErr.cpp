/*
 * Wraps a message in an exception whose TRUE argument lets Delete() free it.
 */
#include "DiagErr.h"

CDiagErr::CDiagErr(const CString& text) : CSimpleException(TRUE)
{
    SetMessage(text);
}
