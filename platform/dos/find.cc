// Find-first over a directory: the DOS wildcard rules, the attributes a host
// entry stands for, and the attribute mask that decides what is found.
#include "platform/dos/find.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/dos/paths.h"

namespace dos {
namespace {

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// One part (name or extension) against its pattern part: "?" matches any one
// character, or nothing once the name part has ended; "*" matches the rest of
// the part and ends matching, so whatever follows it in the pattern is unused.
bool MatchPart(const std::string& pattern, const std::string& name) {
  size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (i >= name.size()) {
      if (p != '?') return false;
      continue;
    }
    if (p != '?' && AsciiLower(p) != AsciiLower(name[i])) return false;
  }
  return i >= name.size();
}

void SplitAtLastDot(const std::string& s, std::string* name, std::string* ext) {
  size_t dot = s.rfind('.');
  if (dot == std::string::npos) {
    *name = s;
    ext->clear();
  } else {
    *name = s.substr(0, dot);
    *ext = s.substr(dot + 1);
  }
}

bool HasWildcard(const std::string& s) {
  return s.find_first_of("*?") != std::string::npos;
}

// The DOS attributes of a host entry: directories are directories; dot names
// are hidden; anything that is neither a file nor a directory (a device, a
// pipe, a dangling link) counts as a system entry, so only mask 63 sees it; a
// file its owner cannot write is read-only.
bool Describe(const std::string& host_path, const std::string& name, FindEntry* entry) {
  struct stat st;
  int attr = 0;
  uint32_t size = 0;
  if (stat(host_path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      attr = kAttrDirectory;
    } else if (S_ISREG(st.st_mode)) {
      attr = kAttrArchive;
      size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    } else {
      attr = kAttrSystem;
    }
    if (!(st.st_mode & S_IWUSR)) attr |= kAttrReadOnly;
  } else if (lstat(host_path.c_str(), &st) == 0) {
    attr = kAttrSystem;
  } else {
    return false;
  }
  if (!name.empty() && name[0] == '.') attr |= kAttrHidden;
  entry->name = name;
  entry->host_path = host_path;
  entry->size = size;
  entry->attr = attr;
  return true;
}

// DOS finds read-only and archive entries always, the others only when the
// mask has each of their special attributes.
bool MaskAdmits(int attr, int mask) {
  const int special = attr & (kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory);
  return (special & ~mask) == 0;
}

std::string BaseName(const std::string& host_path) {
  std::string p = host_path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  std::string pn, pe, nn, ne;
  SplitAtLastDot(pattern, &pn, &pe);
  SplitAtLastDot(name, &nn, &ne);
  return MatchPart(pn, nn) && MatchPart(pe, ne);
}

bool FindFirst(const std::string& pattern, int attr_mask, FindEntry* entry) {
  std::string dir, name, ext;
  SplitPath(pattern, &dir, &name, &ext);
  const std::string file = name + ext;
  if (file.empty()) return false;

  if (!HasWildcard(file)) {
    // One name: resolved like any path, so the exact name wins over
    // case-blind ones.
    std::string host;
    if (!ResolvePath(pattern, &host, nullptr)) return false;
    FindEntry found;
    if (!Describe(host, BaseName(host), &found)) return false;
    if (!MaskAdmits(found.attr, attr_mask)) return false;
    *entry = found;
    return true;
  }

  std::string host_dir;
  if (!ResolvePath(dir, &host_dir, nullptr)) return false;
  DIR* d = opendir(host_dir.empty() ? "." : host_dir.c_str());
  if (!d) return false;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (WildcardMatch(file, n)) names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    std::string host =
        host_dir.empty() ? n : (host_dir.back() == '/' ? host_dir + n : host_dir + "/" + n);
    FindEntry found;
    if (Describe(host, n, &found) && MaskAdmits(found.attr, attr_mask)) {
      *entry = found;
      return true;
    }
  }
  return false;
}

}  // namespace dos
