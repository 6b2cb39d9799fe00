// CFileVersionInfo: reads one module's version resource.
#pragma once
#include "String.h"
#include <vector>
#include <windows.h>

class CFileVersionInfo {
public:
    CFileVersionInfo() : m_fixed() {}
    virtual ~CFileVersionInfo() = default;

    // Copies the module's version resource; TRUE when it is a valid one.
    BOOL Load(HMODULE module);
    // A string of the first translation's table ("FileVersion", ...); empty
    // when there is none.
    CString GetString(LPCSTR name) const;

    VS_FIXEDFILEINFO m_fixed;

private:
    std::vector<BYTE> m_block;
    // Without a translation table, US English in Unicode.
    WORD m_language = 0x0409;
    WORD m_codePage = 0x04B0;
};
