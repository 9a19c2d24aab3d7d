// How the door meets its BBS: the command-line options (options), the
// door's own arguments (parameters), the caller's line (caller_line) and
// which drop file is read (drop_file_setup). This header holds what the
// command line names for the call.
//
// app/host/ includes app/library/ and app/door/ (the arguments reset the
// door's leave flag and DEBUG shows the loaded catalogue), never the search
// or the checker.
#pragma once

#include "kit/bbs/text.h"

// The topic named on the command line (shown before the menu), and the
// catalogue named there ("" is TAVLIN).
extern Text<80> StartTopic;
extern Text<8> CatalogueName;
