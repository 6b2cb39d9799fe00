// A CString that a thread of this process made with new and handed over as
// the lParam of a posted message. The message's number is private, but any
// program can post it with any value, so a value is taken only when it is a
// live block of the heap our new allocates from and holds an intact CString.
#pragma once
#include "String.h"

// The CString that lParam points to, now owned by the caller (delete it); null
// when lParam is not one.
CString* AfxTakePostedString(LPARAM lParam);

// True when block is the start of a live block of the heap that new allocates
// from, with room for size bytes.
bool AfxIsLiveHeapBlock(const void* block, size_t size);
