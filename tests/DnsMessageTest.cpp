// KR220NIC.DLL's DNS query and its strict reading of replies: a reply counts
// only when it is whole and answers our query; nothing past the received
// bytes is read (each reply ends where an inaccessible page starts).
#include "DnsMessage.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The two bytes differ, so an ID written in the wrong byte order would fail the comparison with
// the query's first bytes, 0x4B 0x52.
const uint16_t ID = 0x4B52;

using Bytes = std::vector<uint8_t>;

// Builds the 12 header bytes, each field high byte first as DNS sends them. The fixed size sets
// the offsets the rows below rely on: the question starts at 12 and, being 5 bytes long, puts the
// first record at 17.
Bytes Header(uint16_t id, uint16_t flags, uint16_t questions, uint16_t answers, uint16_t authorities = 0,
             uint16_t additionals = 0)
{
    return { static_cast<uint8_t>(id >> 8),          static_cast<uint8_t>(id),
             static_cast<uint8_t>(flags >> 8),       static_cast<uint8_t>(flags),
             static_cast<uint8_t>(questions >> 8),   static_cast<uint8_t>(questions),
             static_cast<uint8_t>(answers >> 8),     static_cast<uint8_t>(answers),
             static_cast<uint8_t>(authorities >> 8), static_cast<uint8_t>(authorities),
             static_cast<uint8_t>(additionals >> 8), static_cast<uint8_t>(additionals) };
}

// Takes the left side by value, so a chain of pieces grows one copy and the shared constants stay
// as they are.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The root's name is a lone zero byte; type 2 (NS) and class 1 (IN) follow, two bytes each.
const Bytes ROOT_NS_QUESTION = { 0, 0, 2, 0, 1 };
// One NS record of the root: "a.root-servers.net", its name written whole.
const Bytes ROOT_NS_RECORD = Bytes { 0, 0, 2, 0, 1, 0, 0, 0x0E, 0x10, 0, 20 } +
                             Bytes { 1, 'a', 12, 'r', 'o', 'o', 't', '-', 's', 'e', 'r', 'v', 'e', 'r', 's',
                                     3, 'n', 'e', 't', 0 };
const uint16_t REPLY = 0x8180;   // reply, recursion desired and available, NOERROR

// Two pages, the second inaccessible: a reply laid against the second's start
// makes any read past its last byte fault at once, where a heap block of its
// size could hide one. The fault is noted and the page opened for reading,
// so the reader goes on and the row fails instead of the whole program.
class CGuardedReply {
public:
    // What the reader answered, and whether it touched the guard page on the way; a row can fail
    // on either.
    struct Result {
        DnsReply reply;
        bool readPast;
    };

    // If the pages or the handler can't be had, the object still exists but must not be used: call
    // Ready before Read. Only one may live at a time, since the handler finds it through a single
    // static pointer.
    CGuardedReply()
    {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        m_pageSize = system.dwPageSize;
        m_pages = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * m_pageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        // Set before the handler is installed, so the handler has an object to look at from its
        // first call.
        s_active = this;
        m_handler = AddVectoredExceptionHandler(1, &CGuardedReply::NoteReadPast);
    }
    // Undoes the constructor in reverse: once the handler is gone, nothing can look up the object
    // or its pages.
    ~CGuardedReply()
    {
        if (m_handler)
            RemoveVectoredExceptionHandler(m_handler);
        s_active = nullptr;
        if (m_pages)
            VirtualFree(m_pages, 0, MEM_RELEASE);
    }
    // A copy would remove the same handler and release the same pages a second time.
    CGuardedReply(const CGuardedReply&) = delete;
    CGuardedReply& operator=(const CGuardedReply&) = delete;

    bool Ready() const { return m_pages && m_handler; }

    // Reads data ending where the inaccessible page starts.
    Result Read(const Bytes& data)
    {
        // The data must fit in the first page. With no data, start is the guard page itself, so
        // reading even one byte faults.
        uint8_t* start = Guard() - data.size();
        // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
        if (!data.empty())
            memcpy(start, data.data(), data.size());
        DWORD old = 0;
        // Closes the page anew for each reply, as an earlier fault leaves it readable. If it can't
        // be closed, the flag starts out true, so the row fails instead of passing unguarded.
        m_readPast = !VirtualProtect(Guard(), m_pageSize, PAGE_NOACCESS, &old);
        DnsReply reply = ReadDnsReply(start, data.size(), ID);
        return { reply, m_readPast };
    }

private:
    uint8_t* Guard() const { return m_pages + m_pageSize; }

    // Vectored handlers see the exceptions of the whole process, so everything but an access
    // violation inside the guard page is passed on untouched.
    static LONG CALLBACK NoteReadPast(EXCEPTION_POINTERS* exception)
    {
        const EXCEPTION_RECORD* record = exception->ExceptionRecord;
        CGuardedReply* guarded = s_active;
        if (!guarded || record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2)
            return EXCEPTION_CONTINUE_SEARCH;
        // For an access violation, the second parameter is the address that was touched; the first
        // tells the kind of access.
        const auto* address = reinterpret_cast<const uint8_t*>(record->ExceptionInformation[1]);
        if (address < guarded->Guard() || address >= guarded->Guard() + guarded->m_pageSize)
            return EXCEPTION_CONTINUE_SEARCH;
        guarded->m_readPast = true;
        DWORD old = 0;
        // Continuing runs the faulting read again, which now succeeds. Further reads past the end
        // of this reply no longer fault, but the flag is already set.
        return VirtualProtect(guarded->Guard(), guarded->m_pageSize, PAGE_READONLY, &old) ? EXCEPTION_CONTINUE_EXECUTION
                                                                                          : EXCEPTION_CONTINUE_SEARCH;
    }

    static CGuardedReply* s_active;
    DWORD m_pageSize = 0;
    uint8_t* m_pages = nullptr;
    PVOID m_handler = nullptr;
    // Volatile because the handler sets it in the middle of the reader's work, where no ordinary
    // call shows the change.
    volatile bool m_readPast = false;
};

CGuardedReply* CGuardedReply::s_active = nullptr;

} // namespace

TEST(DnsMessage, TheQueryAsksForTheRootZonesNameServers)
{
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Bytes { 0x4B, 0x52, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1 }), RootNameServerQuery(ID));
}

TEST(DnsMessage, OnlyAWholeReplyToOurQueryCounts)
{
    // This is 48 bytes: header 12, question 5, record 11 up to its data, data 20. The cuts below
    // follow from that: 11 bytes is one short of a header, and 27 leaves one of the data length's
    // two bytes.
    const Bytes answered = Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + ROOT_NS_RECORD;
    // An answer whose own name is 305 bytes: longer than any name may be.
    Bytes longName = Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION;
    // Each round adds a length byte and 60 letters, 61 bytes; no single label breaks the limit of
    // 63, only their sum is too long.
    for (int label = 0; label < 5; ++label) {
        longName.push_back(60);
        longName.insert(longName.end(), 60, 'x');
    }
    // Ends the name and completes the record with no data, so the name's length is all that is
    // wrong with it.
    longName = longName + Bytes { 0, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0 };

    // In the pointer rows, 0xC0 marks a pointer and the next byte is its offset: 12 is the
    // question's name, 17 the record's own start, which makes the loops.
    struct Case {
        const char* what;
        Bytes reply;
        DnsReply expected;
    } cases[] = {
        { "an answer", answered, DnsReply::Answered },
        { "no such name, with nothing after the question", Header(ID, 0x8183, 1, 0) + ROOT_NS_QUESTION,
          DnsReply::Answered },
        { "an answer whose name points back to the question's",
          Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 0xC0, 12, 0, 2, 0, 1, 0, 0, 0, 1, 0, 2, 0xC0, 12 },
          DnsReply::Answered },
        { "REFUSED", Header(ID, 0x8185, 1, 0) + ROOT_NS_QUESTION, DnsReply::Refused },
        { "SERVFAIL", Header(ID, 0x8182, 1, 0) + ROOT_NS_QUESTION, DnsReply::Refused },
        { "nothing", Bytes(), DnsReply::NotAnAnswer },
        { "shorter than a header", Bytes(answered.begin(), answered.begin() + 11), DnsReply::NotAnAnswer },
        { "a header alone", Header(ID, REPLY, 1, 0), DnsReply::NotAnAnswer },
        { "another id", Header(ID + 1, REPLY, 1, 1) + ROOT_NS_QUESTION + ROOT_NS_RECORD, DnsReply::NotAnAnswer },
        { "a query, not a reply", Header(ID, 0x0100, 1, 0) + ROOT_NS_QUESTION, DnsReply::NotAnAnswer },
        { "another opcode", Header(ID, 0x8900, 1, 0) + ROOT_NS_QUESTION, DnsReply::NotAnAnswer },
        { "no question", Header(ID, REPLY, 0, 0), DnsReply::NotAnAnswer },
        { "another question", Header(ID, REPLY, 1, 0) + Bytes { 3, 'c', 'o', 'm', 0, 0, 2, 0, 1 },
          DnsReply::NotAnAnswer },
        { "another type asked", Header(ID, REPLY, 1, 0) + Bytes { 0, 0, 1, 0, 1 }, DnsReply::NotAnAnswer },
        { "cut in the question's type", Header(ID, REPLY, 1, 0) + Bytes { 0, 0 }, DnsReply::NotAnAnswer },
        { "cut in the answer's data length", Bytes(answered.begin(), answered.begin() + 27), DnsReply::NotAnAnswer },
        { "cut in the answer's data", Bytes(answered.begin(), answered.end() - 3), DnsReply::NotAnAnswer },
        { "cut in a name", Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 5, 'a', 'b' }, DnsReply::NotAnAnswer },
        { "a label running past the end", Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 63, 'a' },
          DnsReply::NotAnAnswer },
        { "a pointer cut in half", Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 0xC0 },
          DnsReply::NotAnAnswer },
        { "a pointer to itself",
          Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 0xC0, 17, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0 },
          DnsReply::NotAnAnswer },
        { "pointers in a loop",
          Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 1, 'a', 0xC0, 17, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0 },
          DnsReply::NotAnAnswer },
        { "a pointer past the end",
          Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 0xFF, 0xFF, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0 },
          DnsReply::NotAnAnswer },
        { "a reserved label type", Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 0x41, 'a', 0 },
          DnsReply::NotAnAnswer },
        { "a name longer than 255 bytes", longName, DnsReply::NotAnAnswer },
        { "more answers counted than sent", Header(ID, REPLY, 1, 2) + ROOT_NS_QUESTION + ROOT_NS_RECORD,
          DnsReply::NotAnAnswer },
        { "authority records counted, none sent", Header(ID, REPLY, 1, 1, 0xFFFF) + ROOT_NS_QUESTION + ROOT_NS_RECORD,
          DnsReply::NotAnAnswer },
        { "data length past the end",
          Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 0, 0, 2, 0, 1, 0, 0, 0, 1, 0xFF, 0xFF, 0 },
          DnsReply::NotAnAnswer },
        { "bytes after the last record", answered + Bytes { 0 }, DnsReply::NotAnAnswer },
    };
    CGuardedReply guarded;
    // Stops the test here, as Read would otherwise work from a null page address.
    ASSERT_TRUE(guarded.Ready());
    for (const Case& c : cases) {
        CGuardedReply::Result read = guarded.Read(c.reply);
        EXPECT_EQ(c.expected, read.reply) << c.what;
        EXPECT_FALSE(read.readPast) << c.what << ": read past the reply's last byte";
    }
    // A null pointer with no length, unlike the "nothing" row, whose pointer is valid as an
    // address but leads to the closed page.
    EXPECT_EQ(DnsReply::NotAnAnswer, ReadDnsReply(nullptr, 0, ID));
}
