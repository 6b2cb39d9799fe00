// A strict reader of JSON's grammar, for the tests of what the programs
// write as JSON.
#pragma once
#include <cctype>
#include <cstring>
#include <string>

// A strict reader of JSON's grammar (RFC 8259): true when text is exactly
// one value, with nothing before or after it but blanks.
class StrictJson {
public:
    explicit StrictJson(const std::string& text) : m_text(text) {}
    // Call this once per object: m_at is not reset, so a second call would start where the first
    // one stopped. Text left over fails the size comparison, as with "01": Number stops after the
    // 0, m_at is 1 and the size is 2.
    bool Valid()
    {
        Blanks();
        if (!Value())
            return false;
        Blanks();
        return m_at == m_text.size();
    }

private:
    bool Value()
    {
        Blanks();
        if (m_at >= m_text.size())
            return false;
        char c = m_text[m_at];
        if (c == '{')
            return Members('}', true);
        if (c == '[')
            return Members(']', false);
        if (c == '"')
            return String();
        if (c == '-' || isdigit(static_cast<unsigned char>(c)))
            return Number();
        return Word("true") || Word("false") || Word("null");
    }
    // Reads objects and arrays alike; named demands a string and a colon before each value. Value
    // has already seen the opening bracket, so it is skipped unchecked. An empty pair returns
    // early, because from the loop on a value must follow: "[1,]" fails in Value at the bracket
    // after the comma.
    bool Members(char close, bool named)
    {
        ++m_at;
        Blanks();
        if (Take(close))
            return true;
        do {
            Blanks();
            if (named && (!String() || (Blanks(), !Take(':'))))
                return false;
            if (!Value())
                return false;
            Blanks();
        } while (Take(','));
        return Take(close);
    }
    bool String()
    {
        if (!Take('"'))
            return false;
        while (m_at < m_text.size()) {
            unsigned char c = static_cast<unsigned char>(m_text[m_at++]);
            if (c == '"')
                return true;
            // Control characters must be written as escapes. The unsigned type keeps bytes from
            // 0x80 up from counting as negative here; they pass with no check of their encoding.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (m_at >= m_text.size())
                    return false;
                char e = m_text[m_at++];
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i)
                        if (m_at >= m_text.size() || !isxdigit(static_cast<unsigned char>(m_text[m_at++])))
                            return false;
                } else if (!strchr("\"\\/bfnrt", e)) {
                    return false;
                }
            }
        }
        return false;
    }
    bool Number()
    {
        Take('-');
        if (Take('0')) {
        } else if (!Digits()) {
            return false;
        }
        // Once the point is taken a digit must follow, so "1." fails; the exponent below has the
        // same rule, so "1e+" fails too.
        if (Take('.') && !Digits())
            return false;
        if (Take('e') || Take('E')) {
            if (!Take('+'))
                Take('-');
            if (!Digits())
                return false;
        }
        return true;
    }
    bool Digits()
    {
        size_t start = m_at;
        while (m_at < m_text.size() && isdigit(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
        return m_at > start;
    }
    // Moves m_at only on a full match, which lets Value try the three words in turn from one
    // position. Needs m_at within the text, which Value has checked.
    bool Word(const char* word)
    {
        if (m_text.compare(m_at, strlen(word), word) != 0)
            return false;
        m_at += strlen(word);
        return true;
    }
    bool Take(char c)
    {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    void Blanks()
    {
        while (m_at < m_text.size() && strchr(" \t\r\n", m_text[m_at]))
            ++m_at;
    }

    // A reference, not a copy: the string given to the constructor must outlive this object.
    const std::string& m_text;
    size_t m_at = 0;
};
