// The diagnostic tests the host runs on the selected adapter, numbered from 0.
#pragma once
#include "IpHelper.h"

int GetTestCount();
// The id of the test's name; 0 when there is no such test.
UINT GetTestNameId(int test);
// Runs test on the adapter: 0 when it passed, else the id of the failure
// text. Finishes within a few seconds.
UINT RunNicTest(int test, const NET_LUID& adapter);
