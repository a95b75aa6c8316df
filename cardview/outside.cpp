// The targets outside the card: today each one's notice.
#include "cardview/outside.h"

bool outside_target(int16_t target) {
    return target == SPECIAL_SRCH || target == SPECIAL_FILE || target == SPECIAL_EXEC ||
           target == SPECIAL_EXPT;
}

void outside_follow(Viewer &v, const ViewLink &link) {
    switch (link.target) {
    case SPECIAL_SRCH: viewer_notice(v, "The keyword index ($SRCH) is not available yet."); break;
    case SPECIAL_FILE: viewer_notice(v, "Showing a file ($FILE) is not available yet."); break;
    case SPECIAL_EXEC: viewer_notice(v, "Running a program ($EXEC) is not available yet."); break;
    case SPECIAL_EXPT: viewer_notice(v, "Exporting the card ($EXPT) is not available yet."); break;
    default: break;
    }
}
