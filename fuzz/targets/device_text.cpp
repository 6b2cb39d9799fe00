// How the plug-in words the General page's device lines from what the system
// answers: the bus position from the location text and the bus properties,
// a memory descriptor's range, ImagePath's stored forms made full, and a
// path shortened to the room of the host's buffer.
// The input's first byte picks the function (its low two bits) and the ANSI
// code page (the next two: 1252, 932, 936, 949); the rest is its arguments.
#include "DeviceText.h"
#include "FuzzInput.h"
#include "NicPlugin.h"
#include "StandIn.h"
#include "Text.h"
#include <cfgmgr32.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const char WINDOWS_FOLDER[] = "C:\\Windows";

// The number at text[at...], of 1 to 9 digits; false when there is none.
bool ReadNumber(const std::string& text, size_t& at, unsigned long& value)
{
    size_t first = at;
    value = 0;
    while (at < text.size() && at - first < 10 && text[at] >= '0' && text[at] <= '9')
        value = value * 10 + static_cast<unsigned long>(text[at++] - '0');
    return at > first && at - first <= 9;
}

bool ReadWord(const std::string& text, size_t& at, const char* word)
{
    if (text.compare(at, strlen(word), word) != 0)
        return false;
    at += strlen(word);
    return true;
}

// "PCI bus B, device D, function F", each number 1 to 9 digits, nothing more.
bool IsPciLocation(const std::string& text, unsigned long numbers[3])
{
    size_t at = 0;
    return ReadWord(text, at, "PCI bus ") && ReadNumber(text, at, numbers[0]) && ReadWord(text, at, ", device ") &&
           ReadNumber(text, at, numbers[1]) && ReadWord(text, at, ", function ") &&
           ReadNumber(text, at, numbers[2]) && at == text.size();
}

std::string Triple(unsigned long a, unsigned long b, unsigned long c)
{
    return std::to_string(a) + "/" + std::to_string(b) + "/" + std::to_string(c);
}

void CheckBusPosition(CFuzzInput& input)
{
    BusPosition position;
    uint8_t flags = input.Byte();
    position.hasBusNumber = flags & 1;
    position.hasAddress = flags & 2;
    position.enumerator = flags & 4 ? (flags & 8 ? "pci" : "PCI") : input.Text();
    position.busNumber = input.U32();
    position.address = input.U32();
    position.location = input.Rest();

    std::string text = BusSlotFuncText(position);
    unsigned long numbers[3];
    if (_stricmp(position.enumerator.c_str(), "PCI") == 0 && position.hasBusNumber && position.hasAddress)
        FUZZ_CHECK(text == Triple(position.busNumber, position.address >> 16, position.address & 0xFFFF),
                   "PCI properties gave \"%s\"", text.c_str());
    else if (IsPciLocation(position.location, numbers))
        FUZZ_CHECK(text == Triple(numbers[0], numbers[1], numbers[2]), "\"%s\" gave \"%s\"",
                   position.location.c_str(), text.c_str());
    else
        FUZZ_CHECK(text == position.location, "\"%s\" is no PCI location, yet gave \"%s\"",
                   position.location.c_str(), text.c_str());
}

void CheckMemoryRange(CFuzzInput& input)
{
    std::string bytes = input.Rest();
    std::unique_ptr<BYTE[]> exact(new BYTE[bytes.size() + 1]);
    memcpy(exact.get(), bytes.data(), bytes.size());
    std::string text = MemoryRangeText(bytes.empty() ? nullptr : exact.get(), bytes.size());
    MEM_DES header = {};
    if (bytes.size() >= sizeof header)
        memcpy(&header, bytes.data(), sizeof header);
    bool isRange = bytes.size() >= sizeof header && header.MD_Alloc_End != 0 &&
                   header.MD_Alloc_Base <= header.MD_Alloc_End;
    char expected[64] = "";
    if (isRange)
        snprintf(expected, sizeof expected, "0x%08llX-0x%08llX", header.MD_Alloc_Base, header.MD_Alloc_End);
    FUZZ_CHECK(text == expected, "a descriptor gave \"%s\", not \"%s\"", text.c_str(), expected);
}

void CheckImagePath(CFuzzInput& input)
{
    standin::SetEnvironmentVariable("SystemRoot", WINDOWS_FOLDER);
    standin::SetEnvironmentVariable(input.Text(), input.Text());
    // The value as the registry reader gives it: up to its first NUL.
    std::string stored = input.Rest();
    stored = stored.substr(0, stored.find('\0'));
    std::string full = FullImagePath(stored, WINDOWS_FOLDER);
    // Only a path that its variables leave empty, or the prefix of the
    // object manager's names alone, is no path.
    std::vector<char> expanded(ExpandEnvironmentStringsA(stored.c_str(), nullptr, 0));
    ExpandEnvironmentStringsA(stored.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
    bool noPath = expanded[0] == '\0' || strcmp(expanded.data(), "\\??\\") == 0;
    FUZZ_CHECK(noPath == full.empty(), "\"%s\" gave \"%s\"", stored.c_str(), full.c_str());
    if (stored.compare(0, 4, "\\??\\") == 0 && stored.find('%') == std::string::npos)
        FUZZ_CHECK(full == stored.substr(4), "\"%s\" gave \"%s\"", stored.c_str(), full.c_str());
}

// Where each character of text starts in the code page.
std::vector<bool> CharacterStarts(const std::string& text)
{
    std::vector<bool> starts(text.size() + 1, false);
    size_t at = 0;
    for (; at < text.size(); at += IsDBCSLeadByte(static_cast<BYTE>(text[at])) ? 2 : 1)
        starts[at] = true;
    if (at == text.size())
        starts[at] = true;
    return starts;
}

void CheckShortenedPath(CFuzzInput& input)
{
    // Mostly the room of the host's buffer.
    uint8_t roomByte = input.Byte();
    size_t room = roomByte < 80 ? roomByte : NIC_TEXT_SIZE - 1;
    std::string path = input.Rest();
    std::string shortened = ShortenPath(path, room);
    FUZZ_CHECK(shortened.size() <= room, "\"%s\" shortened to %zu characters, more than %zu", path.c_str(),
               shortened.size(), room);
    if (path.size() <= room) {
        FUZZ_CHECK(shortened == path, "\"%s\" fits, yet became \"%s\"", path.c_str(), shortened.c_str());
        return;
    }
    // What stays of the path is its end, from a character's start, after
    // the drive and "\..." or after "...".
    std::vector<bool> starts = CharacterStarts(path);
    size_t firstSeparator = 0;
    while (firstSeparator < path.size() && !(starts[firstSeparator] && path[firstSeparator] == '\\'))
        ++firstSeparator;
    bool kept = false;
    if (firstSeparator < path.size() && shortened.compare(0, firstSeparator, path, 0, firstSeparator) == 0 &&
        shortened.compare(firstSeparator, 4, "\\...") == 0) {
        std::string tail = shortened.substr(firstSeparator + 4);
        size_t tailAt = path.size() - tail.size();
        kept = !tail.empty() && tail[0] == '\\' && path.compare(tailAt, std::string::npos, tail) == 0 &&
               starts[tailAt] && tailAt > firstSeparator;
    }
    if (!kept && shortened.compare(0, 3, "...", 0, std::min<size_t>(3, room)) == 0) {
        std::string tail = shortened.size() > 3 ? shortened.substr(3) : "";
        size_t tailAt = path.size() - tail.size();
        kept = tail.empty() || (path.compare(tailAt, std::string::npos, tail) == 0 && starts[tailAt]);
    }
    FUZZ_CHECK(kept, "\"%s\" shortened to %zu gave \"%s\"", path.c_str(), room, shortened.c_str());

    // Shortened to the host's buffer, the path goes into it whole, where it
    // is text the system could give: no NUL inside, no lead byte at its end
    // without the byte it leads.
    if (room == NIC_TEXT_SIZE - 1 && shortened.find('\0') == std::string::npos && starts[path.size()]) {
        char buffer[NIC_TEXT_SIZE];
        CopyToNicBuffer(buffer, shortened);
        FUZZ_CHECK(shortened == buffer, "\"%s\" lost its end in the buffer: \"%s\"", shortened.c_str(), buffer);
    }
}

const UINT CODE_PAGES[] = { 1252, 932, 936, 949 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInput input(data, size);
    uint8_t choice = input.Byte();
    standin::Reset();
    standin::SetAnsiCodePage(CODE_PAGES[(choice >> 2) & 3]);
    switch (choice & 3) {
    case 0: CheckBusPosition(input); break;
    case 1: CheckMemoryRange(input); break;
    case 2: CheckImagePath(input); break;
    case 3: CheckShortenedPath(input); break;
    }
    return 0;
}
