/*
 * Holds the CString operations that write into the string's own storage through a raw pointer and
 * then trim it to the real length.
 */
#include "String.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

void CString::Format(LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    // A pass uses up a va_list, so measuring gets the copy and writing gets args.
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) {
        m_text.clear();
    } else {
        // One extra character takes vsnprintf's NUL and is then cut off.
        m_text.assign(static_cast<size_t>(length) + 1, '\0');
        vsnprintf(m_text.data(), m_text.size(), format, args);
        m_text.resize(static_cast<size_t>(length));
    }
    va_end(args);
}

LPSTR CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_text.resize(static_cast<size_t>(minLength));
    // Keep room for the terminating NUL that the Windows calls write.
    m_text.reserve(m_text.size() + 1);
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = static_cast<int>(strnlen(m_text.c_str(), m_text.size()));
    m_text.resize(static_cast<size_t>(newLength));
}
