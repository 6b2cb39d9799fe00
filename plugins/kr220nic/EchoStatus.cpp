#include "EchoStatus.h"
#include <ipexport.h>

namespace {

// The statuses the echo calls give for an echo that went out. Every other
// one, IP_GENERAL_FAILURE among them (what the call gives when the system
// refuses to send, for example through a prohibited route), means it did not.
const DWORD UNANSWERED[] = {
    IP_REQ_TIMED_OUT,
    // Also the status for an address that the local link does not resolve.
    IP_DEST_HOST_UNREACHABLE,
    // Error messages that only a host the echo reached can send back.
    IP_DEST_PROT_UNREACHABLE,
    IP_DEST_PORT_UNREACHABLE,
    IP_TTL_EXPIRED_TRANSIT,
    IP_TTL_EXPIRED_REASSEM,
    IP_PARAM_PROBLEM,
    IP_SOURCE_QUENCH,
};

} // namespace

bool EchoWentUnanswered(DWORD status)
{
    for (DWORD unanswered : UNANSWERED) {
        if (status == unanswered)
            return true;
    }
    return false;
}
