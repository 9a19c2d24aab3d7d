// Environment look-up, the command-line parameters, the current directory
// (got as a host path, changed through the DOS path rules), and the standard
// descriptors.
#include "platform/dos/env.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos/paths.h"

namespace dos {
namespace {

std::vector<std::string>& Params() {
  static std::vector<std::string> params;
  return params;
}

}  // namespace

std::string GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

void SetCommandLine(int argc, char** argv) {
  Params().clear();
  for (int i = 1; i < argc; ++i) Params().emplace_back(argv[i] ? argv[i] : "");
}

void SetCommandLine(const std::vector<std::string>& params) { Params() = params; }

void SetCommandLineForTests(const std::vector<std::string>& params) {
  Params() = params;
}

int ParamCount() {
  return static_cast<int>(Params().size());
}

std::string ParamStr(int index) {
  if (index < 1 || index > ParamCount()) return std::string();
  return Params()[static_cast<size_t>(index - 1)];
}

std::string ProgramPath() {
  std::string buf(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", &buf[0], buf.size());
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return std::string();
  buf.resize(static_cast<size_t>(n));
  return buf;
}

bool GetCurrentDir(std::string* dir) {
  // getcwd with a growing buffer: a deep directory is no failure.
  std::string buf(4096, '\0');
  for (int tries = 0; tries < 6; ++tries) {
    if (getcwd(&buf[0], buf.size())) {
      *dir = buf.c_str();
      return true;
    }
    if (errno != ERANGE) return false;
    buf.resize(buf.size() * 2);
  }
  return false;
}

bool ChangeDir(const std::string& dir) {
  if (dir.empty()) return true;
  // A host directory as GetCurrentDir gives it is entered as it stands, so
  // returning to it works even when its name holds a "\".
  struct stat st;
  if (dir[0] == '/' && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return chdir(dir.c_str()) == 0;
  }
  std::string host;
  if (!ResolvePath(dir, &host, nullptr)) return false;
  if (host.empty()) return true;
  return chdir(host.c_str()) == 0;
}

void OpenStandardFiles() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open() takes the lowest free number, which is fd itself.
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

int ProcessId() { return static_cast<int>(::getpid()); }

}  // namespace dos
