// How many bytes this process has read so far, for tests that a large file
// is not read whole.
#pragma once

#include <fstream>
#include <string>

// The bytes read so far by this process (/proc/self/io); -1 when unknown.
inline long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}
