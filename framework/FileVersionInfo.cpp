#include "FileVersionInfo.h"
#include "LibraryLoader.h"
#include <cstring>

namespace {

// VERSION.DLL is needed by the About box only.
CSystemLibrary g_versionLibrary("VERSION.DLL");

BOOL QueryValue(const void* block, LPCSTR path, void** value, UINT* length)
{
    auto query = g_versionLibrary.Find<decltype(&VerQueryValueA)>("VerQueryValueA");
    // VerQueryValue wants a writable block; it does not change it.
    return query && query(const_cast<void*>(block), path, value, length);
}

} // namespace

BOOL CFileVersionInfo::Load(HMODULE module)
{
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16) /* RT_VERSION */);
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!data)
        return FALSE;
    WORD length;
    memcpy(&length, data, sizeof length);
    if (length == 0 || length > SizeofResource(module, resource))
        return FALSE;
    // The 8-bit queries convert texts into room after the block, as the
    // system's own copies of version blocks provide; give the same room.
    m_block.assign(static_cast<size_t>(length) * 3, 0);
    memcpy(m_block.data(), data, length);

    void* root = nullptr;
    UINT rootSize = 0;
    if (!QueryValue(m_block.data(), "\\", &root, &rootSize) || rootSize < sizeof m_fixed)
        return FALSE;
    memcpy(&m_fixed, root, sizeof m_fixed);

    void* translation = nullptr;
    UINT translationSize = 0;
    if (QueryValue(m_block.data(), "\\VarFileInfo\\Translation", &translation, &translationSize) &&
        translationSize >= 4) {
        DWORD first;
        memcpy(&first, translation, sizeof first);
        m_language = LOWORD(first);
        m_codePage = HIWORD(first);
    }
    return m_fixed.dwSignature == 0xFEEF04BD;
}

CString CFileVersionInfo::GetString(LPCSTR name) const
{
    if (m_block.empty())
        return CString();
    CString path;
    path.Format("\\StringFileInfo\\%04x%04x\\%s", m_language, m_codePage, name);
    void* value = nullptr;
    UINT length = 0;
    if (!QueryValue(m_block.data(), path, &value, &length) || !value)
        return CString();
    return CString(static_cast<const char*>(value));
}
