#include "ReportFile.h"
#include <cstdio>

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

namespace {
const int NAME_TRIES = 16;
}

DWORD WriteFileWhole(const std::wstring& path, const std::string& bytes)
{
    // The new file beside the target, under a name of its own. (This Wine's
    // GetTempFileName reports a name also where it could not make the file.)
    HANDLE file = INVALID_HANDLE_VALUE;
    std::wstring partial;
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < NAME_TRIES && file == INVALID_HANDLE_VALUE; ++attempt) {
        wchar_t suffix[48];
        swprintf(suffix, sizeof suffix / sizeof suffix[0], L".%lx-%x.partial", GetCurrentProcessId(),
                 static_cast<unsigned>(GetTickCount() + static_cast<DWORD>(attempt) * 7919u));
        partial = path + suffix;
        file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE)
        return error;
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        error = GetLastError();
    else if (written != bytes.size())
        error = ERROR_DISK_FULL;
    if (!FlushFileBuffers(file) && error == ERROR_SUCCESS)
        error = GetLastError();
    CloseHandle(file);
    if (error == ERROR_SUCCESS &&
        !MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != ERROR_SUCCESS)
        DeleteFileW(partial.c_str());
    return error;
}

std::wstring WideFromUtf8(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Utf8FromWide(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}
