// Turns DOS-style and native path texts into host paths: drive letters
// through VX_DRIVE_X, both separators, and case-blind matching of every
// component that does not exist as written.
#include "platform/dos/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/dos/errors.h"

namespace dos {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}


bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of directory dir whose name equals component case-blind; the
// first such name in byte order, so the choice does not depend on the order
// the file system lists its entries in.
bool FindCaseBlind(const std::string& dir, const std::string& component, std::string* found) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  std::vector<std::string> matches;
  while (dirent* e = readdir(d)) {
    if (SameCaseBlind(e->d_name, component)) matches.emplace_back(e->d_name);
  }
  closedir(d);
  if (matches.empty()) return false;
  *found = *std::min_element(matches.begin(), matches.end());
  return true;
}

std::string Join(const std::string& base, const std::string& name) {
  if (base.empty()) return name;
  if (base.back() == '/') return base + name;
  return base + "/" + name;
}

// The host directory a drive letter stands for; empty when it is not mapped.
std::string DriveRoot(char letter) {
  char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
  std::string name = std::string("VX_DRIVE_") + upper;
  const char* value = std::getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

bool IsInside(const std::string& path, const std::string& root) {
  if (root.empty()) return false;
  std::string r = root;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  if (path == r) return true;
  if (r == "/") return !path.empty() && path[0] == '/';
  return path.size() > r.size() && path.compare(0, r.size(), r) == 0 && path[r.size()] == '/';
}

}  // namespace

bool HasDriveLetter(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool ResolvePath(const std::string& dos_path, std::string* host_path, int* error, bool exact_name) {
  std::string rest = dos_path;
  std::string base;  // empty: relative to the current directory
  if (HasDriveLetter(rest)) {
    std::string root = DriveRoot(rest[0]);
    if (root.empty()) {
      if (error) *error = kErrPathNotFound;
      return false;
    }
    rest = rest.substr(2);
    base = root;
    if (rest.empty() || !IsSeparator(rest[0])) {
      // "C:NAME" is relative to the drive's current directory: the process's
      // own when it lies on that drive, otherwise the drive's root.
      char cwd[4096];
      // The root is compared as the kernel reports directories, so a drive
      // mapped through a symbolic link is still recognised.
      char real[4096];
      const std::string real_root = realpath(root.c_str(), real) ? std::string(real) : root;
      if (getcwd(cwd, sizeof cwd) && IsInside(cwd, real_root)) base = cwd;
    }
  } else if (!rest.empty() && IsSeparator(rest[0])) {
    base = "/";
  }

  // Split into components; empty ones (doubled separators) carry no meaning.
  std::vector<std::string> parts;
  std::string part;
  for (char c : rest) {
    if (IsSeparator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  const bool trailing = !rest.empty() && IsSeparator(rest.back()) && !parts.empty();

  std::string path = base;
  bool missing = false;  // once one component is missing, nothing below it exists
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    std::string exact = Join(path, p);
    std::string found;
    const bool as_written = exact_name && i + 1 == parts.size() && !trailing;
    if (missing || as_written || p == "." || p == ".." || Exists(exact)) {
      path = exact;
    } else if (FindCaseBlind(path, p, &found)) {
      path = Join(path, found);
    } else {
      path = exact;
      missing = true;
    }
  }
  if (trailing) path += "/";
  *host_path = path;
  if (error) *error = 0;
  return true;
}

void SplitPath(const std::string& path, std::string* dir, std::string* name, std::string* ext) {
  size_t cut = 0;  // first character after the directory part
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsSeparator(path[i]) || (i == 1 && path[i] == ':' && HasDriveLetter(path))) cut = i + 1;
  }
  std::string file = path.substr(cut);
  size_t dot = file.rfind('.');
  if (dir) *dir = path.substr(0, cut);
  if (dot == std::string::npos) {
    if (name) *name = file;
    if (ext) ext->clear();
  } else {
    if (name) *name = file.substr(0, dot);
    if (ext) *ext = file.substr(dot);
  }
}

bool SameCaseBlind(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace dos
