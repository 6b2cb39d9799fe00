/*
 * Takes text from the scratch buffer up to its first zero, or 51 characters without one.
 */
#include "NicText.h"
#include <cstring>

CString CNicText::Text() const
{
    return CString(std::string(m_scratch.data(), strnlen(m_scratch.data(), NIC_TEXT_SIZE - 1)));
}
