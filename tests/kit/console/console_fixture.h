// Shared fixture of the console tests: the terminal fixture (fake clock,
// fake FOSSIL driver, clean local screen) plus a temporary BBS directory for
// display files and EXITINFO.BBS, and helpers to build an exit-information
// record byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/bbs/door_state.h"
#include "kit/console/status_line.h"
#include "kit/terminal/terminal_test_fixture.h"

namespace console_test {

inline void PutByte(ExitInfo& r, size_t at, uint8_t v) {
  r.bytes[at] = v;
}
inline void PutWord16(ExitInfo& r, size_t at, uint16_t v) {
  r.bytes[at] = static_cast<uint8_t>(v & 0xFF);
  r.bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLong32(ExitInfo& r, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) r.bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// A text field: its length byte, then the characters.
inline void PutString(ExitInfo& r, size_t at, const std::string& s) {
  r.bytes[at] = static_cast<uint8_t>(s.size());
  for (size_t i = 0; i < s.size(); ++i) r.bytes[at + 1 + i] = static_cast<uint8_t>(s[i]);
}

class ConsoleTest : public terminal_test::TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    ForgetStatusBarForTests();
    char tmpl[] = "/tmp/tavlin-console-XXXXXX";
    const char* made = mkdtemp(tmpl);
    ASSERT_NE(made, nullptr);
    dir = made;
    Door.BbsDirectory = dir + "/";
  }

  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    TerminalTest::TearDown();
  }

  // Writes a file in the temporary directory (path relative to it).
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }

  void WriteExitInfo(const ExitInfo& record) {
    WriteFile("EXITINFO.BBS",
              std::string(reinterpret_cast<const char*>(record.bytes), kExitInfoSize));
  }

  // Text of a screen line from column `from` for `count` columns.
  std::string Cells(int line, int from, int count) const {
    return pc::Video().LineText(line).substr(from - 1, count);
  }

  std::string dir;
};

}  // namespace console_test
