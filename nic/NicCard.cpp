#include "NicCard.h"
#include "DiagErr.h"

CNicDll* g_nicDlls[MAX_NIC_DLLS];
int g_nicDllCount;
CNicCard* g_cards[MAX_CARDS];
int g_cardCount;
int g_currentCard;

namespace {
const UINT HIGH_BIT = 0x80000000u;
}

CNicCard* GetCurrentCard()
{
    if (g_currentCard < 0 || g_currentCard >= MAX_CARDS)
        return nullptr;
    return g_cards[g_currentCard];
}

void ReleaseAdapterTables()
{
    for (int i = g_cardCount - 1; i >= 0; --i) {
        delete g_cards[i];
        g_cards[i] = nullptr;
    }
    g_cardCount = 0;
    for (int i = g_nicDllCount - 1; i >= 0; --i) {
        delete g_nicDlls[i];
        g_nicDlls[i] = nullptr;
    }
    g_nicDllCount = 0;
}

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
        int length = LoadStringA(m_dll->m_hModule, id, text.GetBuffer(size), size + 1);
        if (length == 0)
            break;
        if (length == size) {
            // The string may have been cut; try again with more room.
            size += 256;
            continue;
        }
        text.ReleaseBuffer();
        return length;
    }

    DWORD error = GetLastError();
    text.ReleaseBuffer(0);
    char* systemText = FormatSystemMessage(error);
    CString message;
    if (systemText) {
        message.Format("Cannot load string resource %d\n%s\n", static_cast<int>(id), systemText);
        LocalFree(systemText);
    } else {
        CString fallback;
        fallback.Format("System error %lu.", static_cast<unsigned long>(error));
        message.Format("Cannot load string resource %d\n%s\n", static_cast<int>(id), fallback.GetString());
    }
    throw new CDiagErr(message);
}

int CNicCard::GetTestName(int test)
{
    int result = m_dll->m_entry.TestName(test);
    if (static_cast<UINT>(result) & HIGH_BIT) {
        CString message;
        LoadDllString(message, static_cast<UINT>(result) & ~HIGH_BIT);
        throw new CDiagErr(message);
    }
    return result;
}

void CNicCard::AddLogText(const CString* text)
{
    // The log keeps nothing yet.
    (void)text;
}
