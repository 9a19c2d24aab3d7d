// The library checker's look at TAVLIN.CFG, read with the door's own reader.
#pragma once

#include "app/check/check_report.h"
#include "app/library/config.h"

// The name the door opens in the current directory, and the one problems name.
extern const char kConfigFileName[];

// Reports what would end the door or show the caller something other than
// the sysop meant: a missing or unreadable file, an empty line 2 or 3, a
// number that ends the door with error 106 or does not fit, a colour outside
// 0-15 or black on black, numbers missing at the end, a directory that does
// not exist or a path that does not end in a separator where the door puts a
// name right after it, misspelt setting names after the sixth number, and
// a menu header whose characters the door does not read as written (the
// character-set problems of CharsetProblems, under Library-charset).
// Line 1 is checked only when the door reads the drop files from it
// (drop_file_named false: no --dropfile and no VX_DROPFILE). True when the
// paths are there to go on with the catalogues and topics.
bool CheckConfiguration(const ConfigurationFile& file, bool drop_file_named, CheckReport* report);
