// Text as the host takes it: ANSI strings in fixed-size buffers.
#pragma once
#include "NicPlugin.h"
#include <string>

// What a summary value reads when the system does not tell it.
extern const char NOT_AVAILABLE[];

// The system's wide text in the ANSI code page the host displays.
std::string WideToAnsi(PCWSTR text);

// Copies text into a host buffer; longer text is cut, never in the middle
// of a double-byte character.
void CopyToNicBuffer(char* buffer, const std::string& text);
