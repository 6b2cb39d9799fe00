/*
 * Forwards adapter operations to the plug-in and turns its failure codes into thrown messages.
 * Select and GetTestName take a string id from the failure code, which LoadDllString looks up in
 * the plug-in's own resources; if that lookup fails too, it throws its own CDiagErr with the
 * system's reason.
 */
#include "NicCard.h"
#include "DiagErr.h"
#include "SystemText.h"
#include <string>

namespace {

const UINT HIGH_BIT = 0x80000000u;

// "Cannot load string resource <id>" and the system's reason on the next line.
CString MissingStringMessage(UINT id, DWORD error)
{
    // Some systems report no error for a missing string; say what it is.
    if (error == ERROR_SUCCESS)
        error = ERROR_RESOURCE_NAME_NOT_FOUND;
    std::string reason = SystemErrorText(error);
    if (reason.empty())
        reason = "System error " + std::to_string(error) + ".";
    CString message;
    message.Format("Cannot load string resource %d\n%s\n", static_cast<int>(id), reason.c_str());
    return message;
}

} // namespace

CNicCard::CNicCard(CNicDll* dll, int index) : m_dll(dll), m_index(index)
{
}

int CNicCard::Select()
{
    int result = m_dll->m_entry.UnSelectCard();
    if (result != 0) {
        CString message;
        LoadDllString(message, static_cast<UINT>(result));
        throw new CDiagErr(message);
    }
    result = m_dll->m_entry.SelectCard(m_index);
    if (result != 0) {
        CString message;
        LoadDllString(message, static_cast<UINT>(result));
        throw new CDiagErr(message);
    }
    return 0;
}

int CNicCard::LoadDllString(CString& text, UINT id)
{
    text.Empty();
    int size = 255;
    for (;;) {
        // A missing string need not set an error, so an old code is cleared before it could be
        // reported as the reason.
        SetLastError(ERROR_SUCCESS);
        int length = LoadStringA(m_dll->m_hModule, id, text.GetBuffer(size), size + 1);
        if (length == 0)
            break;
        // A full buffer cannot be told from a cut string: 255 characters lead to a second try with
        // room for 511, and the loop ends once the result is shorter than the room.
        if (length == size) {
            // The string may have been cut; try again with more room.
            size += 256;
            continue;
        }
        text.ReleaseBuffer();
        return length;
    }
    text.ReleaseBuffer(0);
    throw new CDiagErr(MissingStringMessage(id, GetLastError()));
}

int CNicCard::GetTestName(int test)
{
    int result = m_dll->m_entry.TestName(test);
    // With the high bit set the rest is the message id: 0x80000005 throws string 5, while plain 5
    // is returned as a name's id.
    if (static_cast<UINT>(result) & HIGH_BIT) {
        CString message;
        LoadDllString(message, static_cast<UINT>(result) & ~HIGH_BIT);
        throw new CDiagErr(message);
    }
    return result;
}

void CNicCard::AddLogText(const CString* text)
{
    if (text)
        m_log.AddText(*text);
}
