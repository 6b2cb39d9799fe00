// The texts of errors: the system's for an error code, and ours for an
// exception. The one place that asks for either.
#pragma once
#include <string>
#include <windows.h>

class CException;

// The system's own text for an error code in the user's language, without
// its line break; empty when the system has none.
std::string SystemErrorText(DWORD code);

// The message an exception carries, as it carries it; empty when it has none.
std::string ExceptionText(const CException* error);
