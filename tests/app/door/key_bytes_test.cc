// The exact bytes the caller receives for the viewer's keypad digits and its
// four ANSI cursor sequences (ESC [A, [B, [H, [K), and for the menu's 8, 2
// and M, compared with golden files recorded before the cursor-key forms of
// today's terminals were added: those keys must send what they always sent.
// TAVLIN_WRITE_GOLDEN=1 writes the files again instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_fixture.h"

namespace {

using app_test::AppTest;

std::string GoldenPath(const std::string& name) {
  return std::string(TAVLIN_SOURCE_DIR) + "/tests/app/door/golden/" + name;
}

void CompareWithGolden(const std::string& name, const std::string& bytes) {
  const std::string path = GoldenPath(name);
  const char* write = std::getenv("TAVLIN_WRITE_GOLDEN");
  if (write != nullptr && std::string(write) == "1") {
    std::ofstream(path, std::ios::binary) << bytes;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden file " << path;
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_TRUE(golden.str() == bytes)
      << name << ": the bytes differ from the golden file (" << bytes.size() << " bytes, golden "
      << golden.str().size() << ")";
}

class KeyBytesTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Door.UserCity = "NYHAMN";
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "Line " + std::to_string(i) + "\r\n";
    dir.Write("GUIDE.ANS", text);
  }
};

TEST_F(KeyBytesTest, ViewerDigitsAndTheFourAnsiSequencesOnAFastLine) {
  driver->Type("3\x1B[A\x1B[B1\x1B[H\x1B[K97328\x1B[A9\x1B[B3T");
  EXPECT_EQ(HaltCode([] { DisplayFile("GUIDE"); }), -1);
  CompareWithGolden("viewer_fast.bytes", Sent());
}

TEST_F(KeyBytesTest, ViewerDigitsAndTheFourAnsiSequencesOnASlowLine) {
  ConnectSpeed = 2400;
  driver->Type("3\x1B[B\x1B[B28\x1B[A1\x1B[H\x1B[K9T");
  EXPECT_EQ(HaltCode([] { DisplayFile("GUIDE"); }), -1);
  CompareWithGolden("viewer_slow.bytes", Sent());
}

TEST_F(KeyBytesTest, MenuBarDigitsAndMore) {
  UseCatalogue(40);
  driver->Type("22282M2EN8EY");
  EXPECT_EQ(HaltCode([] { TopicMenu(); }), -1);
  CompareWithGolden("menu.bytes", Sent());
}

}  // namespace
