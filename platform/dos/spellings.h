// The spellings on disk of one file name: every entry of a directory whose
// name equals the name case-blind, with the time each was last written. The
// kit chooses among them (drop files written by several set-ups); the path
// layer's own case-blind match only ever sees the first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dos {

struct Spelling {
  std::string name;    // the entry's name as it is on disk
  int64_t mtime = 0;   // last modification, nanoseconds since the epoch
  bool exact = false;  // spelled exactly as asked for
};

// The spellings of the last component of `path` (a DOS-style or native text)
// in the directory the rest of it names, in byte order of their names;
// directories are not counted. Empty when the directory cannot be resolved;
// where it cannot be listed, only the exact spelling, when it is there.
std::vector<Spelling> SpellingsOf(const std::string& path);

}  // namespace dos
