// Checks shared by the end-to-end tests: how a door run ended, what the
// local channel said last, and whether the BBS got its EXITINFO.BBS back in
// its own layout with nothing of the door's left in its directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {

// The local messages of the exit codes, byte for byte (0xFE is the small
// square of code page 437).
extern const char* const kExitMessages[9];

// The door ended with `status` (the process exit code) after writing the
// message of exit code `code` on the local channel, and the message came
// after the exit handler's colour reset, so the handler ran before the
// report.
::testing::AssertionResult EndedWith(Door& door, const ExitStatus& status, int process_code,
                                     int message_code);

// EXITINFO.BBS (under the name `name` in bbs/) is back in the layout of
// `original`, byte for byte. No saved copy (.RA0/.qck in any case) and no
// temporary file is left beside it.
::testing::AssertionResult BbsRecordRestored(const BbsFixture& bbs, const std::string& original,
                                             const std::string& name = "EXITINFO.BBS");

// The 476-byte record the BBS should find after a round trip of `original`.
std::string Ra004AfterRoundTrip(const std::string& original);

// The typical call (TypicalCall) on the caller's line; answers the viewer's
// header row as the caller's screen shows it, or what was not reached.
std::string TypicalCallHeader(Door& door);

// The typical call typed on the local keyboard and read on the local
// console; `header` gets the viewer's header row there.
::testing::AssertionResult LocalTypicalCall(Door& door, std::string* header);

// The header starts with `start` (the caller's name and speed) and shows one
// of `minutes`, right-aligned in three places after "Time:".
::testing::AssertionResult HeaderShows(const std::string& header, const std::string& start,
                                       const std::vector<int>& minutes);

// True when `faketime` can be run (Debian's package, installed by make test).
bool HaveFaketime();
// The command prefix that runs the door with its clock `speed` times faster.
std::vector<std::string> SpedUpClock(int speed);

// A topic of `count` lines of 250 characters: one page of it is more than a
// small socket buffer holds.
std::string LongLines(const std::string& prefix, int count);

}  // namespace e2e
