// Code pages, upper-casing and the C runtime's case-blind comparisons, as
// documented for Win32; the only code page converted is 1252 (Western).
#include "StandIn.h"
#include "StandInState.h"
#include "TextTables.h"
#include <algorithm>
#include <cstring>

namespace standin {
namespace {

// Bytes 0x80-0x9F of code page 1252. The five that the code page leaves
// unassigned map to the C1 control of the same number, as the system's table does.
const WCHAR HIGH_CONTROLS[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

WCHAR ByteToWide(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? HIGH_CONTROLS[byte - 0x80] : static_cast<WCHAR>(byte);
}

// The byte of a character, or -1 when code page 1252 lacks it.
int WideToByte(WCHAR c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i) {
        if (HIGH_CONTROLS[i] == c)
            return 0x80 + i;
    }
    return -1;
}

bool IsConvertedCodePage(UINT codePage)
{
    return codePage == 1252 || (codePage == CP_ACP && State().ansiCodePage == 1252);
}

} // namespace

WCHAR UpperCase(WCHAR c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    switch (c) {
    case 0x00B5: return 0x039C;   // micro sign
    case 0x00FF: return 0x0178;
    case 0x0153: return 0x0152;
    case 0x0161: return 0x0160;
    case 0x017E: return 0x017D;
    case 0x0192: return 0x0191;
    default: return c;
    }
}

std::wstring UpperCase(std::wstring text)
{
    for (WCHAR& c : text)
        c = UpperCase(c);
    return text;
}

std::wstring FromCodePage(const std::string& text)
{
    std::wstring wide;
    for (char c : text)
        wide += ByteToWide(static_cast<unsigned char>(c));
    return wide;
}

std::string ToCodePage(const std::wstring& text, bool* lost)
{
    std::string narrow;
    for (WCHAR c : text) {
        int byte = WideToByte(c);
        if (byte < 0 && lost)
            *lost = true;
        narrow += static_cast<char>(byte < 0 ? '?' : byte);
    }
    return narrow;
}

} // namespace standin

using namespace standin;

UINT GetACP()
{
    return State().ansiCodePage;
}

BOOL IsDBCSLeadByte(BYTE c)
{
    switch (State().ansiCodePage) {
    case 932: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 936:
    case 949:
    case 950: return c >= 0x81 && c <= 0xFE;
    default: return FALSE;
    }
}

namespace {

// Gives a conversion's result as both conversions do: with no room, the
// room it needs; else the text, in a buffer that must hold it whole.
template <class Char>
int HandOver(const std::basic_string<Char>& converted, Char* buffer, int room)
{
    if (room == 0)
        return static_cast<int>(converted.size());
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (converted.size() > static_cast<size_t>(room)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(converted.begin(), converted.end(), buffer);
    return static_cast<int>(converted.size());
}

} // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int size, LPWSTR wide, int wideSize)
{
    if (!text || size == 0 || size < -1 || wideSize < 0 || !IsConvertedCodePage(codePage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t length = size == -1 ? strlen(text) + 1 : static_cast<size_t>(size);
    std::wstring converted = FromCodePage(std::string(text, length));
    return HandOver(converted, wide, wideSize);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideSize, LPSTR text, int size, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar)
{
    if (!wide || wideSize == 0 || wideSize < -1 || size < 0 || !IsConvertedCodePage(codePage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t length = wideSize == -1 ? wcslen(wide) + 1 : static_cast<size_t>(wideSize);
    bool lost = false;
    std::string converted = ToCodePage(std::wstring(wide, length), &lost);
    if (lost && defaultChar) {
        std::wstring source(wide, length);
        for (size_t i = 0; i < source.size(); ++i) {
            bool single = false;
            ToCodePage(source.substr(i, 1), &single);
            if (single)
                converted[i] = *defaultChar;
        }
    }
    if (usedDefaultChar)
        *usedDefaultChar = lost ? TRUE : FALSE;
    return HandOver(converted, text, size);
}

DWORD CharUpperBuffW(LPWSTR text, DWORD length)
{
    if (!text)
        return 0;
    for (DWORD i = 0; i < length; ++i)
        text[i] = UpperCase(text[i]);
    return length;
}

namespace {
int LowerAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}
} // namespace

int _strnicmp(const char* a, const char* b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        int difference = LowerAscii(static_cast<unsigned char>(a[i])) - LowerAscii(static_cast<unsigned char>(b[i]));
        if (difference != 0 || a[i] == '\0')
            return difference;
    }
    return 0;
}

int _stricmp(const char* a, const char* b)
{
    return _strnicmp(a, b, static_cast<size_t>(-1));
}

// %NAME% becomes the variable's value where it is set; anything else stays.
DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size)
{
    if (!source) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text = source, expanded;
    for (size_t at = 0; at < text.size();) {
        size_t close = text[at] == '%' ? text.find('%', at + 1) : std::string::npos;
        if (close == std::string::npos) {
            expanded += text[at++];
            continue;
        }
        std::string name = text.substr(at + 1, close - at - 1);
        const std::string* value = FindEnvironmentVariable(name);
        if (value) {
            expanded += *value;
            at = close + 1;
        } else {
            // Not a variable: the first % stays, and the closing one may open the next.
            expanded += text.substr(at, close - at);
            at = close;
        }
    }
    DWORD needed = static_cast<DWORD>(expanded.size() + 1);
    if (destination && size >= needed)
        memcpy(destination, expanded.c_str(), needed);
    return needed;
}
