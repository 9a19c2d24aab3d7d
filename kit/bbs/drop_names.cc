// Chooses among the spellings of one drop-file name on disk and removes the
// spellings a call must not leave behind.
#include "kit/bbs/drop_names.h"

#include <vector>

#include "kit/bbs/file_utils.h"
#include "kit/terminal/debug_log.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/spellings.h"

namespace {

std::string DirectoryOf(const std::string& name) {
  std::string dir;
  dos::SplitPath(name, &dir, nullptr, nullptr);
  return dir;
}

}  // namespace

FoundFile FindDropFile(const std::string& name) {
  FoundFile result;
  result.name = name;
  const std::vector<dos::Spelling> spellings = dos::SpellingsOf(name);
  if (spellings.empty()) {
    // Something else under the name (a directory) exists as find-first sees
    // it: the file is there, and opening it fails with the run-time error.
    result.exists = FileExists(name);
    return result;
  }
  // Written last wins; on equal times the exact spelling, then byte order
  // (the order the spellings come in), as the path layer's own match.
  const dos::Spelling* best = &spellings.front();
  for (const dos::Spelling& s : spellings) {
    if (s.mtime > best->mtime || (s.mtime == best->mtime && s.exact && !best->exact)) best = &s;
  }
  result.name = DirectoryOf(name) + best->name;
  result.mtime = best->mtime;
  result.exists = true;
  if (spellings.size() > 1) {
    std::string all;
    for (const dos::Spelling& s : spellings) all += (all.empty() ? "" : ", ") + s.name;
    DebugLog("Several spellings of " + name + " (" + all + "): taking " + best->name +
             ", written last");
  }
  return result;
}

void RemoveOtherSpellings(const std::string& name) {
  const std::string dir = DirectoryOf(name);
  for (const dos::Spelling& s : dos::SpellingsOf(name)) {
    if (!s.exact) dos::DeleteFile(dir + s.name);
  }
}
