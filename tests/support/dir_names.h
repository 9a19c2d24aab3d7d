// The names in a directory, for tests that check what a run left behind.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

// Every name in `dir` but "." and "..", hidden ones included, in byte order;
// none when it cannot be read.
inline std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}
