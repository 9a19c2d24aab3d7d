// The files open for reading and the one being opened, for the run-time
// error report's line naming the file an error came from.
#include "platform/dos/file_in_hand.h"

#include <unistd.h>

#include <vector>

namespace dos {
namespace {

struct OpenFile {
  int token;
  std::string path;
  const int* line;
};

std::vector<OpenFile>& OpenFiles() {
  static std::vector<OpenFile> files;
  return files;
}
std::vector<std::string>& Opening() {
  static std::vector<std::string> opening;
  return opening;
}
int g_next_token = 0;

// A relative path as seen from the current directory, so that a log read
// later still says where the file is.
std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  // A DOS-style text the paths could not resolve (a drive letter, a
  // backslash) is shown as it was given.
  if (path.find('\\') != std::string::npos || (path.size() > 1 && path[1] == ':')) return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  std::string dir = cwd;
  std::string rest = path;
  while (rest.compare(0, 2, "./") == 0) rest.erase(0, 2);
  if (rest == ".") rest.clear();
  if (dir != "/") dir += '/';
  return dir + rest;
}

}  // namespace

int FileOpened(const std::string& host_path, const int* line) {
  OpenFiles().push_back({++g_next_token, Absolute(host_path), line});
  return g_next_token;
}

void FileClosed(int token) {
  std::vector<OpenFile>& files = OpenFiles();
  for (auto it = files.begin(); it != files.end(); ++it) {
    if (it->token == token) {
      files.erase(it);
      return;
    }
  }
}

OpeningFile::OpeningFile(const std::string& path) {
  Opening().push_back(path);
}

OpeningFile::~OpeningFile() {
  Opening().pop_back();
}

void OpeningFile::ResolvedTo(const std::string& host_path) {
  Opening().back() = host_path;
}

FileInHand CurrentFileInHand() {
  FileInHand in_hand;
  if (!Opening().empty()) {
    in_hand.path = Absolute(Opening().back());
  } else if (!OpenFiles().empty()) {
    const OpenFile& f = OpenFiles().back();
    in_hand.path = f.path;
    in_hand.line = f.line ? *f.line : 0;
  }
  return in_hand;
}

}  // namespace dos
