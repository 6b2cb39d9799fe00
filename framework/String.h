// CString: an 8-bit text with the handful of operations the program uses,
// and CStringList, a list of them.
#pragma once
#include <windows.h>
#include <list>
#include <string>

class CString {
public:
    CString() = default;
    CString(LPCSTR text) : m_text(text ? text : "") {}
    CString(const std::string& text) : m_text(text) {}

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    operator LPCSTR() const { return m_text.c_str(); }
    LPCSTR GetString() const { return m_text.c_str(); }

    CString& operator=(LPCSTR text) { m_text = text ? text : ""; return *this; }
    CString& operator+=(LPCSTR text) { m_text += text ? text : ""; return *this; }
    bool operator==(LPCSTR text) const { return m_text == (text ? text : ""); }
    bool operator!=(LPCSTR text) const { return !(*this == text); }

    void Format(LPCSTR format, ...);

    // Gives a writable buffer of at least minLength characters plus the NUL.
    LPSTR GetBuffer(int minLength);
    // Ends the use of GetBuffer; a length of -1 takes the text up to the first NUL.
    void ReleaseBuffer(int newLength = -1);

    CString Left(int count) const { return CString(m_text.substr(0, static_cast<size_t>(count))); }

private:

    std::string m_text;
};

class CStringList {
public:
    void AddTail(const CString& text) { m_items.push_back(text); }
    void RemoveHead() { m_items.pop_front(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    const std::list<CString>& Items() const { return m_items; }

private:
    std::list<CString> m_items;
};
