/*
 * Tells whether one class descends from another by following the base links up to null; a class
 * counts as derived from itself.
 */
#include "Object.h"

const CRuntimeClass CObject::classCObject = { "CObject", nullptr, nullptr };

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* cls = this; cls; cls = cls->m_pBaseClass) {
        if (cls == base)
            return true;
    }
    return false;
}
