#include "WholeFile.h"
#include "TextEncoding.h"
#include <algorithm>
#include <cwchar>

namespace {

const int NAME_TRIES = 16;

// A new file beside path, under a name of its own: being in the target's
// own folder, the move is a rename on one volume, and a folder that refuses
// writes refuses it. (This Wine's GetTempFileName reports a name also where
// it could not make the file, so the name is made here.)
HANDLE CreateScratchBeside(const std::wstring& path, std::wstring& scratch, DWORD& error)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < NAME_TRIES && file == INVALID_HANDLE_VALUE; ++attempt) {
        wchar_t suffix[48];
        swprintf(suffix, sizeof suffix / sizeof suffix[0], L".%lx-%x.partial", GetCurrentProcessId(),
                 static_cast<unsigned>(GetTickCount() + static_cast<DWORD>(attempt) * 7919u));
        scratch = path + suffix;
        file = CreateFileW(scratch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    return file;
}

DWORD WriteAll(HANDLE file, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1u << 20));
        DWORD done = 0;
        if (!WriteFile(file, bytes.data() + written, chunk, &done, nullptr))
            return GetLastError();
        if (done == 0)
            return ERROR_DISK_FULL;
        written += done;
    }
    return FlushFileBuffers(file) ? ERROR_SUCCESS : GetLastError();
}

} // namespace

DWORD WriteWholeFile(const std::wstring& path, const std::string& bytes)
{
    std::wstring scratch;
    DWORD error = ERROR_SUCCESS;
    HANDLE file = CreateScratchBeside(path, scratch, error);
    if (file == INVALID_HANDLE_VALUE)
        return error;
    error = WriteAll(file, bytes);
    CloseHandle(file);
    if (error == ERROR_SUCCESS &&
        !MoveFileExW(scratch.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != ERROR_SUCCESS)
        DeleteFileW(scratch.c_str());
    return error;
}

DWORD WriteWholeFile(const std::string& path, const std::string& bytes)
{
    return WriteWholeFile(WideFromAnsi(path), bytes);
}
