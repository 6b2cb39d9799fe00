// The shipped plug-in shows what the system tells, unchanged.
#include "StatusSeam.h"

void AfterStatusRead(const AdapterEntry&, AdapterStatus&)
{
}
