// A temporary directory for a test, entered on creation and removed (with
// everything in it) when the test ends; the previous directory is restored.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Entering changes the current directory of the whole process, so objects that overlap must end in
// reverse order of creation. The file helpers build full paths from path_ and work whether or not
// the directory was entered.
class TempDir {
 public:
  explicit TempDir(bool enter = true) {
    char tmpl[] = "/tmp/tavlin-test-XXXXXX";
    char* p = mkdtemp(tmpl);
    path_ = p ? p : "/tmp";
    if (enter) {
      char cwd[4096];
      if (getcwd(cwd, sizeof cwd)) old_ = cwd;
      if (chdir(path_.c_str()) != 0) perror("chdir");
    }
  }
  ~TempDir() {
    // Goes back before the removal, so the process is not left in a deleted directory. With enter
    // false, old_ is empty and nothing changes.
    if (!old_.empty() && chdir(old_.c_str()) != 0) perror("chdir");
    std::string cmd = "rm -rf '" + path_ + "'";
    if (system(cmd.c_str()) != 0) perror("rm");
  }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(File(name), std::ios::binary);
    out << bytes;
  }
  // A missing file reads as an empty string; Exists tells the two apart.
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const { return access(File(name).c_str(), F_OK) == 0; }

 private:
  std::string path_;
  std::string old_;
};
