// What the status of an echo call (its reply's status, or the call's error
// when no reply came) tells about the host the echo was meant for.
#pragma once
#include <windows.h>

// True when the echo left this machine and no echo reply came back: the
// call timed out, or what came back was an error message about the echo
// (among them the host-unreachable that the machine's own stack reports
// when the host does not answer on the local link, as a router that is off
// does not). False for every status that means the echo could not be sent
// at all (a general failure, no resources, no route, a refused handle or
// parameter), and for any status not known: those say nothing of the host.
bool EchoWentUnanswered(DWORD status);
