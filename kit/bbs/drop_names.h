// The one spelling of a drop-file name a call keeps when the BBS directory
// holds several (DORINFO1.DEF beside a stale dorinfo1.def): the one written
// last, on equal times the exact spelling.
#pragma once

#include <cstdint>
#include <string>

struct FoundFile {
  std::string name;   // directory text + the spelling on disk; the name asked for when none
  int64_t mtime = 0;  // nanoseconds since the epoch
  bool exists = false;
};

// Finds the spelling of `name` (a path text) to keep for the whole call and
// logs the choice when there was one to make. A directory of that name
// counts as existing (with no time), so reading it fails as a run-time
// error rather than as a missing file.
FoundFile FindDropFile(const std::string& name);
// Removes every other spelling of `name`, leaving only the exact one.
void RemoveOtherSpellings(const std::string& name);
