// The link targets that reach outside the card: the keyword index ($SRCH), a
// file shown in a window ($FILE), a program run ($EXEC) and the card written to
// a file ($EXPT). The viewer hands every such link here.
// Calls: the viewer.
#pragma once

#include "cardview/viewer.h"

// Whether the target is one of the four.
bool outside_target(int16_t target);

// Does what the link asks. None of the four is built yet: each gives a notice
// that says so.
void outside_follow(Viewer &v, const ViewLink &link);
