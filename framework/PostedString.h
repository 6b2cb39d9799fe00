// Texts handed from one thread of the program to another as the lParam of a
// posted message. The message's number is private, but any program can post
// it with any value, and a value may even be the address of a text the
// program still owns: so only a text made here for posting, and not yet
// taken, is ever taken.
#pragma once
#include "String.h"

// A new text to post; ownership passes to whoever takes it.
CString* AfxMakePostedString(const CString& text);

// The text that lParam points to, now owned by the caller (delete it); null
// when lParam is not a text made for posting, or it was taken already.
CString* AfxTakePostedString(LPARAM lParam);
