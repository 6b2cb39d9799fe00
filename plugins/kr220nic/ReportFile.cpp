#include "ReportFile.h"
#include <cstdio>
#include <cwchar>

std::wstring ProposedReportName(const std::wstring& adapter, const SYSTEMTIME& now)
{
    std::wstring name;
    for (wchar_t c : adapter) {
        bool unfit = c < 0x20 || c == L' ' || wcschr(L"\\/:*?\"<>|", c) != nullptr;
        wchar_t put = unfit ? L'-' : c;
        // One "-" for a run of them.
        if (put != L'-' || name.empty() || name.back() != L'-')
            name += put;
    }
    wchar_t stamp[32];
    swprintf(stamp, sizeof stamp / sizeof stamp[0], L"%04u%02u%02u-%02u%02u", now.wYear, now.wMonth, now.wDay,
             now.wHour, now.wMinute);
    return L"kr220dia-report-" + name + L"-" + stamp + L".txt";
}
