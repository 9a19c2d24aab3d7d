// make screenshots as a maintainer runs it, into a scratch directory: three
// 640x400 PNG pictures, re-made on a second run; and the ANSI pictures they
// are drawn from, which must be the finished screen (25 rows of exactly 80
// cells, no line ends) and show what the caller saw.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "packaging/packaging_support.h"
#include "support/temp_dir.h"

namespace packaging {
namespace {

const std::set<std::string> kPictures = {"menu.png", "ansi-topic.png", "plain-topic.png"};

TEST(Screenshots, MakeScreenshotsWritesThreePicturesOf640By400) {
  TempDir out(false);
  const std::string command = MakeCommand("screenshots", "SCREENSHOTS_DIR='" + out.path() + "'");
  for (int run = 1; run <= 2; ++run) {  // the second run replaces the pictures
    CommandResult r = RunCommand(command);
    ASSERT_EQ(r.status, 0) << r.Describe(command);
    EXPECT_EQ(FilesBelow(out.path()), kPictures) << "run " << run;
    for (const std::string& name : kPictures) {
      int width = 0, height = 0;
      ASSERT_TRUE(PngSize(out.File(name), &width, &height)) << name;
      EXPECT_EQ(width, 640) << name;
      EXPECT_EQ(height, 400) << name;
    }
  }
}

// The cells of an ANSI picture: its bytes without the colour sequences.
std::string Cells(const std::string& picture) {
  std::string cells;
  for (size_t i = 0; i < picture.size(); ++i) {
    if (picture[i] == '\x1b') {
      i = picture.find('m', i);
      if (i == std::string::npos) break;
      continue;
    }
    cells += picture[i];
  }
  return cells;
}

std::string Row(const std::string& cells, int row) {
  return cells.substr((row - 1) * 80, 80);
}

TEST(Screenshots, PicturesAreTheCallersFinishedScreen) {
  TempDir out(false);
  const std::string tool = std::string(TAVLIN_BUILD_DIR) + "/tavlin_screenshot";
  const std::string command = "'" + tool + "' '" + TAVLIN_BUILD_DIR + "/tavlin' '" +
                              TAVLIN_SOURCE_DIR + "/examples' '" + out.path() + "'";
  CommandResult r = RunCommand(command);
  ASSERT_EQ(r.status, 0) << r.Describe(command);
  EXPECT_EQ(FilesBelow(out.path()),
            (std::set<std::string>{"menu.ans", "ansi-topic.ans", "plain-topic.ans"}));

  struct Expect {
    const char* file;
    int row;
    const char* text;  // found in that row
  };
  const Expect kExpected[] = {
      {"menu.ans", 1, "The Lantern BBS  -  Help Library"},
      {"menu.ans", 4, "1. Welcome to the Lantern help library"},
      {"menu.ans", 21, "Enter your choice, [F] to find, or [E] to exit"},  // Find = on
      {"ansi-topic.ans", 1, "Astrid Lindqvist from Nyhamn, Sweden at 38400 baud"},
      {"ansi-topic.ans", 23, "[T] for Topics"},
      {"plain-topic.ans", 1, "Press [S] to Stop"},
      {"plain-topic.ans", 4, "NEW TO THE LANTERN"},
      {"plain-topic.ans", 24, "Press (Enter) to continue:"},
  };
  for (const Expect& e : kExpected) {
    const std::string picture = out.Read(e.file);
    const std::string cells = Cells(picture);
    ASSERT_EQ(cells.size(), 25u * 80u) << e.file;
    EXPECT_EQ(picture.find_first_of("\r\n\t\x1a"), std::string::npos) << e.file;
    EXPECT_NE(Row(cells, e.row).find(e.text), std::string::npos)
        << e.file << " row " << e.row << ": " << Row(cells, e.row);
  }
  // The menu's highlight bar: the first entry on blue (44), the others not.
  const std::string menu = out.Read("menu.ans");
  EXPECT_NE(menu.find(";44m  1. Welcome"), std::string::npos);
  EXPECT_EQ(menu.find(";44m  2. "), std::string::npos);
}

}  // namespace
}  // namespace packaging
