// Which drop file the help door reads: as it always did (DORINFO1.DEF and
// EXITINFO.BBS in TAVLIN.CFG line 1), or, with the new options, the file or
// directory they name, on the node they give.
#pragma once

// Reads the caller's drop file into DoorState, or ends the door (exit codes
// 4, 5 and 6, or a run-time error).
void ReadCallersDropFile();
