// Lists the case-blind spellings of a file name in its directory, with their
// modification times.
#include "platform/dos/spellings.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/dos/paths.h"

namespace dos {

std::vector<Spelling> SpellingsOf(const std::string& path) {
  std::vector<Spelling> found;
  std::string dir, name, ext;
  SplitPath(path, &dir, &name, &ext);
  const std::string wanted = name + ext;
  if (wanted.empty()) return found;
  std::string host_dir;
  if (dir.empty()) {
    host_dir = ".";
  } else if (!ResolvePath(dir, &host_dir, nullptr) || host_dir.empty()) {
    return found;
  }
  if (host_dir.back() != '/') host_dir += '/';
  DIR* d = opendir(host_dir.c_str());
  if (!d) {
    // A directory that may be entered but not listed (mode 0711) still
    // opens a name spelled as it is on disk: that one spelling is all
    // there is to know.
    struct stat st;
    if (stat((host_dir + wanted).c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      found.push_back(Spelling{
          wanted, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, true});
    }
    return found;
  }
  while (dirent* e = readdir(d)) {
    if (!SameCaseBlind(e->d_name, wanted)) continue;
    struct stat st;
    if (stat((host_dir + e->d_name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    Spelling s;
    s.name = e->d_name;
    s.mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.exact = s.name == wanted;
    found.push_back(s);
  }
  closedir(d);
  std::sort(found.begin(), found.end(),
            [](const Spelling& a, const Spelling& b) { return a.name < b.name; });
  return found;
}

}  // namespace dos
