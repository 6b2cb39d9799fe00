// The support report as a file: the name the Save As dialog proposes for it.
// (The page writes it with the framework's WriteWholeFile.)
#pragma once
#include <windows.h>
#include <string>

// "kr220dia-report-<adapter>-<yyyymmdd-hhmm>.txt", with every character a
// file name cannot hold, and blanks, given as "-".
std::wstring ProposedReportName(const std::wstring& adapter, const SYSTEMTIME& now);
