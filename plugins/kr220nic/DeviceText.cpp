/*
 * Turns the raw forms in which Windows describes a device and its driver into lines for display.
 * The functions keep no state between calls; only the expansion of variables and the double-byte
 * test depend on the process's surroundings. Input that does not fit an expected form is not an
 * error: it yields an empty text or comes back as it was. The path functions work in two stages,
 * FullImagePath producing a complete path and ShortenPath cutting a path to the room there is.
 */
#include "DeviceText.h"
#include <cfgmgr32.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Reads "PCI bus B, device D, function F" exactly as Windows words it;
// false for any other text.
bool ParsePciLocation(const std::string& text, DWORD numbers[3])
{
    const char* const words[] = { "PCI bus ", ", device ", ", function " };
    // Nine digits give at most 999999999, which fits a DWORD. A tenth digit stays unread and then
    // fails the comparison with the next words, or the check for the end of the text.
    const size_t MAX_DIGITS = 9;   // no overflow; longer numbers are not a location
    size_t at = 0;
    for (int part = 0; part < 3; ++part) {
        size_t length = strlen(words[part]);
        if (text.compare(at, length, words[part]) != 0)
            return false;
        at += length;
        DWORD value = 0;
        size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < MAX_DIGITS) {
            value = value * 10 + static_cast<DWORD>(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0)
            return false;
        numbers[part] = value;
    }
    // Text left over after the function number makes the whole location invalid.
    return at == text.size();
}

std::string PositionText(DWORD bus, DWORD device, DWORD function)
{
    char text[40];
    snprintf(text, sizeof text, "%lu/%lu/%lu", static_cast<unsigned long>(bus), static_cast<unsigned long>(device),
             static_cast<unsigned long>(function));
    return text;
}

// Where each character of an 8-bit text starts; a double-byte character's
// second byte may look like a backslash.
std::vector<size_t> CharacterStarts(const std::string& text)
{
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size(); at += IsDBCSLeadByte(static_cast<BYTE>(text[at])) ? 2 : 1)
        starts.push_back(at);
    return starts;
}

bool StartsWithNoCase(const std::string& text, const char* start)
{
    size_t length = strlen(start);
    return text.size() >= length && _strnicmp(text.c_str(), start, length) == 0;
}

std::string ExpandVariables(const std::string& text)
{
    // The first call only asks for the size needed, the second fills the buffer. If either fails,
    // the text is returned unexpanded.
    DWORD size = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
    if (size == 0)
        return text;
    std::vector<char> expanded(size + 1, '\0');
    if (ExpandEnvironmentStringsA(text.c_str(), expanded.data(), size) == 0)
        return text;
    return expanded.data();
}

} // namespace

std::string BusSlotFuncText(const BusPosition& position)
{
    // The numeric properties come first because they do not depend on the wording of the location.
    // Bus 0 with address 0x001C0003 gives "0/28/3".
    if (_stricmp(position.enumerator.c_str(), "PCI") == 0 && position.hasBusNumber && position.hasAddress)
        return PositionText(position.busNumber, HIWORD(position.address), LOWORD(position.address));
    DWORD numbers[3];
    if (ParsePciLocation(position.location, numbers))
        return PositionText(numbers[0], numbers[1], numbers[2]);
    return position.location;
}

std::string MemoryRangeText(ULONGLONG first, ULONGLONG last)
{
    char text[48];
    // Eight digits are the minimum, not the limit: addresses above 4 GB print longer, and two of
    // 16 digits still fit the buffer.
    snprintf(text, sizeof text, "0x%08llX-0x%08llX", first, last);
    return text;
}

std::string MemoryRangeText(const BYTE* data, size_t size)
{
    MEM_DES header;
    if (!data || size < sizeof header)
        return std::string();
    // Copied out because a byte pointer need not be aligned for the structure.
    memcpy(&header, data, sizeof header);
    // An empty or reversed range is no window at all.
    if (header.MD_Alloc_End == 0 || header.MD_Alloc_Base > header.MD_Alloc_End)
        return std::string();
    return MemoryRangeText(header.MD_Alloc_Base, header.MD_Alloc_End);
}

std::string FullImagePath(const std::string& stored, const std::string& windowsFolder)
{
    // Expansion has to come first: "%SystemRoot%\..." has neither a drive nor a leading backslash
    // and would otherwise be taken for a path relative to the Windows folder.
    std::string path = ExpandVariables(stored);
    if (path.empty())
        return path;
    if (path.compare(0, 4, "\\??\\") == 0)
        return path.substr(4);
    const char SYSTEM_ROOT[] = "\\SystemRoot\\";
    // The size counts the terminating zero, so taking off 2 keeps the prefix's last backslash:
    // "\SystemRoot\System32\a.sys" becomes "C:\Windows" plus "\System32\a.sys".
    if (StartsWithNoCase(path, SYSTEM_ROOT))
        return windowsFolder + path.substr(sizeof SYSTEM_ROOT - 2);
    bool hasDrive = path.size() >= 2 && path[1] == ':';
    if (!hasDrive && path[0] != '\\')
        return windowsFolder + "\\" + path;
    return path;
}

std::string ShortenPath(const std::string& path, size_t room)
{
    if (path.size() <= room)
        return path;
    const std::string GAP = "\\...";
    std::vector<size_t> starts = CharacterStarts(path);
    std::vector<size_t> separators;
    for (size_t at : starts) {
        if (path[at] == '\\')
            separators.push_back(at);
    }
    // The first name (the drive) stays, then the longest tail of whole names
    // that fits, leaving out at least one name between them.
    if (separators.size() >= 2) {
        std::string head = path.substr(0, separators[0]);
        // Starting at the second separator drops at least one name, and the first tail that fits
        // is the longest. With room 25, "C:\Windows\System32\drivers\kr220.sys" fails with the
        // tail from "\System32" (33 characters) and passes with the one from "\drivers" (24),
        // giving "C:\...\drivers\kr220.sys".
        for (size_t i = 1; i < separators.size(); ++i) {
            size_t tail = path.size() - separators[i];
            if (head.size() + GAP.size() + tail <= room)
                return head + GAP + path.substr(separators[i]);
        }
    }
    // Not even the file name fits: its end, after an ellipsis.
    const std::string ELLIPSIS = "...";
    // Also keeps the subtraction below from wrapping around; room 2 gives "..".
    if (room <= ELLIPSIS.size())
        return ELLIPSIS.substr(0, room);
    // Cuts only where a character starts, so a double-byte character is never split. With room 10
    // the path above ends as "...220.sys".
    for (size_t at : starts) {
        if (path.size() - at <= room - ELLIPSIS.size())
            return ELLIPSIS + path.substr(at);
    }
    return ELLIPSIS;
}

std::string FileVersionText(const VS_FIXEDFILEINFO& fixed)
{
    char text[48];
    snprintf(text, sizeof text, "%u.%u.%u.%u", HIWORD(fixed.dwFileVersionMS), LOWORD(fixed.dwFileVersionMS),
             HIWORD(fixed.dwFileVersionLS), LOWORD(fixed.dwFileVersionLS));
    return text;
}

std::string DriverLineText(const std::string& provider, const std::string& date)
{
    // At least one part is empty here, so joining them gives the other without a stray comma.
    if (provider.empty() || date.empty())
        return provider + date;
    return provider + ", " + date;
}
