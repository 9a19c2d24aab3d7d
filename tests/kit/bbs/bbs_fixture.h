// Shared fixture of the BBS-file tests: a fresh DoorState in a temporary
// directory, the local screen recorded, no file fault pending, and helpers to
// build records and read the debug log back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/terminal/output.h"
#include "platform/dos/dir_lock.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "platform/pc/local_display.h"
#include "support/dir_names.h"
#include "support/temp_dir.h"
#include "support/halt_code.h"

using Bytes = std::vector<uint8_t>;

class BbsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Door = DoorState();
    Door.ShowSysopInfo = false;
    pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
    RecordLocalChannelForTests(&local);
    dos::InjectFileFault(0, 0);
    unsetenv("RA");
    unsetenv("QUICK");
  }
  void TearDown() override {
    dos::ReleaseDirectoryLocksForTests();
    RecordLocalChannelForTests(nullptr);
    dos::InjectFileFault(0, 0);
    unsetenv("RA");
    unsetenv("QUICK");
  }

  void WriteBytes(const std::string& name, const Bytes& b) const {
    dir.Write(name, std::string(b.begin(), b.end()));
  }
  Bytes ReadBytes(const std::string& name) const {
    std::string s = dir.Read(name);
    return Bytes(s.begin(), s.end());
  }
  // The names in the directory, sorted (the debug log left out).
  std::vector<std::string> Names() const {
    std::vector<std::string> names = NamesIn(dir.path());
    names.erase(std::remove(names.begin(), names.end(), "VX_Debug.Log"), names.end());
    return names;
  }
  // The texts of the debug log lines, without their date and time stamps.
  std::vector<std::string> LogTexts() const {
    std::vector<std::string> texts;
    std::string log = dir.Read("VX_Debug.Log");
    size_t start = 0;
    while (start < log.size()) {
      size_t end = log.find("\r\n", start);
      if (end == std::string::npos) end = log.size();
      std::string line = log.substr(start, end - start);
      size_t stamp = line.find("   ");
      texts.push_back(stamp == std::string::npos ? line : line.substr(stamp + 3));
      start = end + 2;
    }
    return texts;
  }
  // The text of the local screen output without colour sequences.
  std::string LocalText() const {
    std::string out;
    for (size_t i = 0; i < local.size(); ++i) {
      if (local[i] == '\x1B' && i + 1 < local.size() && local[i + 1] == '[') {
        i += 2;
        while (i < local.size() &&
               !((local[i] >= 'A' && local[i] <= 'Z') || (local[i] >= 'a' && local[i] <= 'z')))
          ++i;
        continue;
      }
      out += local[i];
    }
    return out;
  }

  TempDir dir;
  std::string local;
};

// A byte pattern that differs at every offset of a record.
inline Bytes Pattern(size_t size, uint8_t seed) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 8));
  return b;
}

// Sets a text field: length byte, then the characters; the bytes after them
// are left as they were.
inline void SetText(Bytes* b, size_t offset, const std::string& value) {
  (*b)[offset] = static_cast<uint8_t>(value.size());
  std::copy(value.begin(), value.end(), b->begin() + static_cast<long>(offset) + 1);
}

// Runs f and returns the run-time error number it raised (0: none).
template <typename F>
int RunTimeErrorOf(F f) {
  try {
    f();
  } catch (const dos::RunTimeFault& fault) {
    return fault.number;
  }
  return 0;
}

