// CObject: the root of the layer's classes. Its virtual destructor lets an
// owner delete any of them through a base pointer; dynamic_cast tells what
// an object is.
#pragma once
#include <windows.h>

class CObject {
public:
    virtual ~CObject() = default;

protected:
    CObject() = default;
};
