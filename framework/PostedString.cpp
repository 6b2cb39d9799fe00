#include "PostedString.h"
#include <memory>

namespace {

// The heap that operator new takes its blocks from: the one heap of the
// process that knows a block we have just made. The runtime may use the
// process heap or one of its own.
HANDLE NewHeap()
{
    static const HANDLE heap = [] {
        auto probe = std::make_unique<char>();
        HANDLE heaps[256];
        DWORD count = GetProcessHeaps(256, heaps);
        for (DWORD i = 0; i < count && i < 256; ++i) {
            if (HeapValidate(heaps[i], 0, probe.get()))
                return heaps[i];
        }
        return HANDLE(nullptr);
    }();
    return heap;
}

// No text the program posts comes near this; a larger one is a foreign value.
const size_t MAX_POSTED_TEXT = 64 * 1024 * 1024;

} // namespace

bool AfxIsLiveHeapBlock(const void* block, size_t size)
{
    HANDLE heap = NewHeap();
    if (!heap || !block || reinterpret_cast<UINT_PTR>(block) % sizeof(void*) != 0)
        return false;
    if (!HeapValidate(heap, 0, block))
        return false;
    SIZE_T blockSize = HeapSize(heap, 0, block);
    return blockSize != static_cast<SIZE_T>(-1) && blockSize >= size;
}

CString* AfxTakePostedString(LPARAM lParam)
{
    auto* candidate = reinterpret_cast<CString*>(lParam);
    if (!AfxIsLiveHeapBlock(candidate, sizeof(CString)))
        return nullptr;
    // The block is ours; now its text must be where it says and end where it says.
    const std::string& text = candidate->m_text;
    const char* data = text.data();
    size_t length = text.size();
    size_t capacity = text.capacity();
    if (length > capacity || capacity > MAX_POSTED_TEXT)
        return nullptr;
    const char* self = reinterpret_cast<const char*>(candidate);
    bool textInside = data >= self && data + capacity + 1 <= self + sizeof(CString);
    if (!textInside && !AfxIsLiveHeapBlock(data, capacity + 1))
        return nullptr;
    if (data[length] != '\0')
        return nullptr;
    return candidate;
}
