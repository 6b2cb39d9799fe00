// Resource ids of the hostile test plug-in. Its strings differ from the
// simulated plug-in's under the same numbers, so a text looked up in the
// wrong plug-in shows.
#pragma once

#define IDS_HOSTILE_TEST        7   // the name of every test
#define IDS_HOSTILE_FAILED      9   // a failure text
#define IDS_HOSTILE_SELECT     10   // SelectCard's failure
#define IDS_HOSTILE_MISSING   900   // no string has this number

#define IDD_HOSTILE_PAGE      300
