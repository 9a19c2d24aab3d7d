// The node's drop files are one call's at a time: the drop-file directory is
// locked before the first look at EXITINFO.BBS and stays locked until the
// process ends, past the last restore of the exit handler.
#pragma once

#include <string>

// The exit status of a door that found the node's directory held by another
// door for the whole wait: EX_TEMPFAIL, clear of the exit codes 0-8, of the
// bad command line (64) and of the run-time error numbers.
constexpr int kNodeBusyExitCode = 75;
// How long a second door waits for the first to finish (a stale door on its
// way out is about to end).
constexpr int kNodeLockWaitMs = 10000;

// Locks the drop-file directory (a path text; empty: the current directory)
// for the rest of the process, and then removes what a killed door's
// replacements left in it. A door still holding it after the wait ends this
// one with kNodeBusyExitCode and a line naming the directory, touching no
// file; where no lock can be had at all the call goes on (a debug-log line
// says why). Calling it again for the same directory changes nothing.
void LockNodeDirectory(const std::string& directory);
