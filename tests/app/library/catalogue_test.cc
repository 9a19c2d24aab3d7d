// Catalogue files: the name and description columns, line ends, Ctrl-Z, the
// 99-entry table, a long path opened whole, and a missing file.
#include "app/library/catalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/app_fixture.h"

namespace {

using app_test::AppTest;

class CatalogueTest : public AppTest {
 protected:
  void Load(const std::string& contents, const std::string& name = "") {
    dir.Write((name.empty() ? std::string("TAVLIN") : name) + ".DAT", contents);
    LoadCatalogue(name);
  }
};

TEST_F(CatalogueTest, ColumnsAndLineEnds) {
  struct Entry {
    std::string name, description;
  };
  struct Case {
    std::string contents;
    std::vector<Entry> entries;
  } cases[] = {
      {"WELCOME       Welcome aboard\r\nRULES         House rules\r\n",
       {{"WELCOME     ", "Welcome aboard"}, {"RULES       ", "House rules"}}},
      // No line end after the last line.
      {"A             One\r\nB             Two", {{"A           ", "One"}, {"B           ", "Two"}}},
      {"", {{"", ""}}},
      {"\r\n", {{"", ""}}},
      {"\r\n\r\n", {{"", ""}, {"", ""}}},
      {"SHORT", {{"SHORT", ""}}},
      {"EXACTLYTWELV", {{"EXACTLYTWELV", ""}}},
      {"LONGERNAME12XXdesc", {{"LONGERNAME12", "desc"}}},  // columns 13-14 are not read
      {"NAME1234    ab", {{"NAME1234    ", ""}}},          // 14 characters: no description
      {"NAME1234      " + std::string(70, 'd') + "TAIL",
       {{"NAME1234    ", std::string(65, 'd')}}},           // columns 80 on are ignored
      {"*MORE         More topics\n", {{"*MORE       ", "More topics"}}},
      // Bare CR and LF end lines too; a Ctrl-Z ends the file.
      {"A\rB\nC\r\n\x1A" "D\r\n", {{"A", ""}, {"B", ""}, {"C", ""}}},
      {"\x1A", {{"", ""}}},
      // NUL and high bytes are characters like any other.
      {std::string("N\0ME\xFE", 5) + std::string(9, ' ') + "\xB0\xB1\xB2 art\x01",
       {{std::string("N\0ME\xFE", 5) + std::string(7, ' '), "\xB0\xB1\xB2 art\x01"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    Load(c.contents);
    ASSERT_EQ(Catalogue.EntryCount, c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(Catalogue.EntryName[i + 1].str(), c.entries[i].name) << i + 1;
      EXPECT_EQ(Catalogue.EntryDescription[i + 1].str(), c.entries[i].description) << i + 1;
    }
  }
}

TEST_F(CatalogueTest, NamedCatalogueAndMessage) {
  Load("X             From help\r\n", "HELP");
  EXPECT_EQ(Catalogue.EntryDescription[1], "From help");
  EXPECT_NE(local.find("\xFE Getting Help file info\r\n"), std::string::npos);
  EXPECT_EQ(Sent().find("Getting Help"), std::string::npos);
}

TEST_F(CatalogueTest, ReplacesTheWholeTable) {
  Load("A             One\r\nB             Two\r\nC             Three\r\n");
  Load("Z             Only\r\n", "SUB");
  ASSERT_EQ(Catalogue.EntryCount, 1);
  EXPECT_EQ(Catalogue.EntryDescription[1], "Only");
  EXPECT_EQ(Catalogue.EntryDescription[2], "");
}

// The menu reaches 99 entries: a longer catalogue keeps its first 99 and the
// sysop is told.
TEST_F(CatalogueTest, MoreThan99LinesKeepsTheFirst99) {
  for (int lines : {99, 100, 300}) {
    SCOPED_TRACE(lines);
    local.clear();
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "T" + std::to_string(i) + "\r\n";
    Load(text);
    EXPECT_EQ(Catalogue.EntryCount, 99);
    EXPECT_EQ(Catalogue.EntryName[99], "T99");
    EXPECT_EQ(local.find("Only the first 99") != std::string::npos, lines > 99);
  }
}

// A catalogue directory far longer than the 50 characters a DOS path was cut
// to is opened whole; a file at the cut name is never looked at.
TEST_F(CatalogueTest, ALongPathIsOpenedWhole) {
  const std::string sub = std::string(100, 's');
  ASSERT_EQ(::mkdir(dir.File(sub).c_str(), 0755), 0);
  dir.Write(sub + "/TAVLIN.DAT", "WHOLE         Found by the whole path\r\n");
  Config.CataloguePath = dir.path() + "/" + sub + "/";
  ASSERT_GT(Config.CataloguePath.size() + std::string("TAVLIN.DAT").size(), 50u);
  LoadCatalogue("");
  EXPECT_EQ(Catalogue.EntryDescription[1], "Found by the whole path");
}

TEST_F(CatalogueTest, MissingCatalogueIsFileNotFoundAfterTheMessage) {
  try {
    LoadCatalogue("NOWHERE");
    FAIL() << "no run-time error";
  } catch (const dos::RunTimeFault& f) {
    EXPECT_EQ(f.number, 2);
  }
  EXPECT_NE(local.find("\xFE Getting Help file info"), std::string::npos);
}

TEST_F(CatalogueTest, DosStylePathFindsTheFileCaseBlind) {
  ASSERT_EQ(::mkdir(dir.File("help").c_str(), 0755), 0);
  dir.Write("help/tavlin.dat", "A             Lower-case file\r\n");
  Config.CataloguePath = "HELP\\";
  LoadCatalogue("");
  EXPECT_EQ(Catalogue.EntryDescription[1], "Lower-case file");
}

}  // namespace
