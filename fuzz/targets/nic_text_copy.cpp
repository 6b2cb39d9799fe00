// The plug-in's copy of a text into one of the host's 52-byte buffers: the
// longest run of whole characters that fits with its NUL, never a byte past
// the buffer. The input's first byte picks the ANSI code page (1252, 932,
// 936, 950); the rest is the text.
#include "FuzzInput.h"
#include "NicPlugin.h"
#include "StandIn.h"
#include "Text.h"
#include <cstring>
#include <memory>

namespace {

const UINT CODE_PAGES[] = { 1252, 932, 936, 950 };
const size_t ROOM = NIC_TEXT_SIZE - 1;

// The length of the longest run of whole characters from the text's start
// that fits the room.
size_t WholeCharactersThatFit(const std::string& text)
{
    size_t length = 0;
    while (length < text.size()) {
        size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[length])) ? 2 : 1;
        if (length + step > ROOM || length + step > text.size())
            break;
        length += step;
    }
    return length;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInput input(data, size);
    standin::Reset();
    standin::SetAnsiCodePage(CODE_PAGES[input.Byte() & 3]);
    std::string text = input.Rest();

    // A heap block of exactly the buffer's size: a byte written past it is caught.
    std::unique_ptr<char[]> buffer(new char[NIC_TEXT_SIZE]);
    memset(buffer.get(), 0x5A, NIC_TEXT_SIZE);
    CopyToNicBuffer(buffer.get(), text);

    size_t expected = WholeCharactersThatFit(text);
    const char* end = static_cast<const char*>(memchr(buffer.get() + expected, '\0', NIC_TEXT_SIZE - expected));
    FUZZ_CHECK(end == buffer.get() + expected, "%zu bytes fit whole, yet the text ends at %td", expected,
               end ? end - buffer.get() : -1);
    FUZZ_CHECK(memcmp(buffer.get(), text.data(), expected) == 0, "the buffer holds other bytes than the text's");
    if (expected < text.size())
        FUZZ_CHECK(expected + (IsDBCSLeadByte(static_cast<BYTE>(text[expected])) ? 2 : 1) > ROOM ||
                       expected + 2 > text.size(),
                   "the copy stopped at %zu with room for the next character", expected);
    return 0;
}
