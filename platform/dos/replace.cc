// Atomic replacement of a file (temporary file, fsync, rename), with the
// owner, group and mode the replaced file should keep, and the clean-up of
// the temporary files a replacement killed midway leaves.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/errors.h"
#include "platform/dos/file_ops.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace dos {

using namespace fileops;  // NOLINT: the primitives this file is made of

namespace {

mode_t CreateMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Gives the new file its group, then its owner (each alone: a program that
// may not give a file away may still give it one of its groups), then its
// mode, last because a change of owner clears the set-id bits. Answers
// whether the file has the owner asked for.
bool SetOwnership(int fd, mode_t mode, const FileOwnership* keep) {
  if (keep && keep->known) {
    if (fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(keep->gid)) < 0) {
      // Left in the program's own group.
    }
    if (fchown(fd, static_cast<uid_t>(keep->uid), static_cast<gid_t>(-1)) < 0) {
      // Left the program's: the caller says so where it matters.
    }
  }
  fchmod(fd, mode);
  if (!keep || !keep->known) return true;
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_uid == static_cast<uid_t>(keep->uid);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                         const ReplaceOptions& options) {
  std::string host = Resolve(path, __LINE__, options.exact_name);
  if (host.back() == '/') FAIL(kErrAccessDenied);
  // The mode of what is replaced: an own file's entry as it is (a link or
  // anything else that is not a plain file gives none); otherwise a symbolic
  // link stays a link and the file it points to is replaced.
  bool have_mode = false;
  mode_t mode = 0;
  struct stat st;
  if (options.own_file) {
    if (lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      mode = st.st_mode & 07777;
      have_mode = true;
    }
  } else {
    if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      char real[4096];
      if (realpath(host.c_str(), real)) host = real;
    }
    if (stat(host.c_str(), &st) == 0) {
      mode = st.st_mode & 07777;
      have_mode = true;
    }
  }
  if (options.keep && options.keep->known && (!have_mode || !options.own_file)) {
    mode = static_cast<mode_t>(options.keep->mode);
    have_mode = true;
  }
  if (!have_mode) mode = CreateMode();

  const std::string dir = ParentOf(host);
  size_t slash = host.rfind('/');
  const std::string base = slash == std::string::npos ? host : host.substr(slash + 1);
  std::string tmpl = (dir == "/" ? "/" : dir + "/") + "." + base + ".XXXXXX";

  CHECK_FAULT();
  int fd = mkostemp(&tmpl[0], O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    FAIL(ErrorFor(err, FileOp::kOpen, tmpl));
  }
  const bool owner_kept = SetOwnership(fd, mode, options.keep);
  try {
    WriteAll(fd, data.data(), data.size(), __LINE__);
    SyncFd(fd, false, __LINE__);
    int tmp = fd;
    fd = -1;
    CloseChecked(tmp, __LINE__);
    CHECK_FAULT();
    // rename replaces the entry itself: a link under an own file's name is
    // replaced, never written through.
    if (rename(tmpl.c_str(), host.c_str()) < 0) {
      int err = errno;
      FAIL(ErrorFor(err, FileOp::kWrite, host));
    }
  } catch (...) {
    if (fd >= 0) close(fd);
    unlink(tmpl.c_str());
    throw;
  }
  // The rename itself is made durable by syncing the directory; a directory
  // that cannot be synced leaves the file in place all the same.
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return owner_kept;
}

namespace {

bool IsLeftoverOf(const std::string& entry, const std::string& name) {
  // "." + name + "." + six characters of mkstemp's alphabet.
  if (entry.size() != name.size() + 8 || entry[0] != '.' || entry[name.size() + 1] != '.') {
    return false;
  }
  if (!SameCaseBlind(entry.substr(1, name.size()), name)) return false;
  for (size_t i = name.size() + 2; i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> RemoveReplacementLeftovers(const std::string& directory,
                                                    const std::vector<std::string>& names) {
  std::vector<std::string> removed;
  std::string host;
  if (!ResolvePath(directory, &host, nullptr)) return removed;
  if (host.empty()) host = ".";
  if (host.back() != '/') host += '/';
  DIR* d = opendir(host.c_str());
  if (!d) return removed;
  std::vector<std::string> found;
  while (dirent* e = readdir(d)) {
    const std::string entry = e->d_name;
    for (const std::string& name : names) {
      if (IsLeftoverOf(entry, name)) found.push_back(entry);
    }
  }
  closedir(d);
  for (const std::string& entry : found) {
    struct stat st;
    const std::string path = host + entry;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0) {
      removed.push_back(entry);
    }
  }
  return removed;
}

}  // namespace dos
