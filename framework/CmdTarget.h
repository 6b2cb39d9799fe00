// CCmdTarget: the root of every class that has a message map.
#pragma once
#include "MessageMap.h"
#include "Object.h"

class CCmdTarget : public CObject {
public:
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The first entry for message (and, for WM_COMMAND, the code and id) in
    // this object's map or its base classes' maps; null when none.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
};
