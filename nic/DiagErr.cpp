#include "DiagErr.h"

CDiagErr::CDiagErr(const CString& text) : CSimpleException(TRUE)
{
    SetMessage(text);
}

char* FormatSystemMessage(DWORD code)
{
    char* text = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code,
                                  LANG_USER_DEFAULT, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (length == 0)
        return nullptr;
    return text;
}
