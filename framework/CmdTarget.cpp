/*
 * Finds the handler entry for a message by walking the chain of message maps from the object's own
 * class towards the root, so a derived class's entry wins over its base's.
 */
#include "CmdTarget.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // An entry with a null thunk ends a table, and the null base in the map ends the chain here.
    static const AFX_MSGMAP_ENTRY entries[] = { { 0, 0, 0, nullptr } };
    static const AFX_MSGMAP map = { nullptr, entries };
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const
{
    const bool isCommand = message == WM_COMMAND || message == AFX_WM_REFLECT_BASE + WM_COMMAND;
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->entries; entry->thunk; ++entry) {
            if (entry->message != message)
                continue;
            // Code and id count for commands only, reflected ones included; for other messages the
            // number alone decides.
            if (isCommand && (entry->code != code || entry->id != id))
                continue;
            return entry;
        }
    }
    return nullptr;
}
