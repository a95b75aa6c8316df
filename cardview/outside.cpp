// The targets outside the card: today each one's notice.
// Calls: the viewer.
#include "cardview/outside.h"

bool outside_target(int16_t target) {
    return target == TARGET_SRCH || target == TARGET_FILE || target == TARGET_EXEC ||
           target == TARGET_EXPT;
}

void outside_follow(Viewer &v, const ViewLink &link) {
    switch (link.target) {
    case TARGET_SRCH: viewer_notice(v, "The keyword index ($SRCH) is not available yet."); break;
    case TARGET_FILE: viewer_notice(v, "Showing a file ($FILE) is not available yet."); break;
    case TARGET_EXEC: viewer_notice(v, "Running a program ($EXEC) is not available yet."); break;
    case TARGET_EXPT: viewer_notice(v, "Exporting the card ($EXPT) is not available yet."); break;
    default: break;
    }
}
