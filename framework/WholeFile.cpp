#include "WholeFile.h"
#include <algorithm>

namespace {

// The folder part of path, with its trailing separator; "." for a bare name.
std::string FolderOf(const std::string& path)
{
    size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? std::string(".") : path.substr(0, separator + 1);
}

DWORD WriteAll(HANDLE file, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1u << 20));
        DWORD done = 0;
        if (!WriteFile(file, bytes.data() + written, chunk, &done, nullptr))
            return GetLastError();
        written += done;
    }
    return FlushFileBuffers(file) ? ERROR_SUCCESS : GetLastError();
}

} // namespace

DWORD WriteWholeFile(const std::string& path, const std::string& bytes)
{
    // The new file is made in the target's own folder, so the move is a
    // rename on one volume and a folder that refuses writes refuses it.
    char scratch[MAX_PATH];
    if (!GetTempFileNameA(FolderOf(path).c_str(), "k2r", 0, scratch))
        return GetLastError();
    HANDLE file = CreateFileA(scratch, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : WriteAll(file, bytes);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (error == ERROR_SUCCESS &&
        !MoveFileExA(scratch, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != ERROR_SUCCESS)
        DeleteFileA(scratch);
    return error;
}
