// The configuration reader and the settings lines of TAVLIN.CFG after its
// sixth number: which lines set a setting, which stay notes, and that a file
// without them reads as before.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/app_fixture.h"
#include "app/library/config.h"

namespace {

using app_test::AppTest;

const std::string kHead = "C:\\BBS\\\r\nC:\\HELP\\\r\nC:\\TEXT\\\r\nOur Help\r\nignored\r\n";
const std::string kNumbers = "9600\r\n11\r\n14\r\n7\r\n9\r\n15\r\n";

class ConfigSettingsTest : public AppTest {
 protected:
  bool Read(const std::string& contents) {
    dir.Write("TAVLIN.CFG", contents);
    return ReadConfiguration();
  }
};

TEST_F(ConfigSettingsTest, SettingLinesAfterTheSixthNumber) {
  struct Case {
    const char* what;
    std::string after;  // what follows the six numbers
    bool find;
    const char* charset;
    const char* library = "";  // Library-charset
  } cases[] = {
      {"none", "", false, ""},
      {"on", "Find = on\r\n", true, ""},
      {"case-blind name and value", "fIND=ON\r\n", true, ""},
      {"blanks and tabs around", "  Find\t =\t on  \r\n", true, ""},
      {"off", "Find = off\r\n", false, ""},
      {"later line wins", "Find = on\r\nFind = off\r\n", false, ""},
      {"a bad value leaves it as it was", "Find = on\r\nFind = maybe\r\n", true, ""},
      {"among notes", "Notes here\r\n  7  colours\r\nFind = on\r\nmore notes\r\n", true, ""},
      {"unknown name is a note", "Fnd = on\r\nSearch = on\r\n", false, ""},
      {"a sentence with = is a note", "Find it = on the shelf\r\n", false, ""},
      {"charset", "Charset = UTF8\r\n", false, "utf8"},
      {"charset auto and find", "charset=auto\r\nFind = on\r\n", true, "auto"},
      {"bad charset", "Charset = latin1\r\n", false, ""},
      // The library's set is a setting of its own: it leaves the caller's alone.
      {"library charset", "Library-charset = UTF8\r\n", false, "", "utf8"},
      {"both", "library-charset=auto\r\nCharset = cp437\r\n", false, "cp437", "auto"},
      {"bad library charset", "Library-charset = latin1\r\n", false, "", ""},
      {"no line end at the end", "Find = on", true, ""},
      {"after a Ctrl-Z nothing is read",
       "\x1A"
       "Find = on\r\n",
       false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Config.FindOn = !c.find;  // stale values from a previous read go
    Config.Charset = "stale";
    ASSERT_TRUE(Read(kHead + kNumbers + c.after));
    EXPECT_EQ(Config.FindOn, c.find);
    EXPECT_EQ(Config.Charset, c.charset);
    EXPECT_EQ(Config.LibraryCharset, c.library);
    EXPECT_EQ(Config.HeaderColor, 15);
  }
}

// The sixth number is found wherever blank lines moved it; a setting on the
// line of the sixth number is the rest of that line and not read; a file
// that ends before the sixth number has no settings.
TEST_F(ConfigSettingsTest, WhereTheSettingsStart) {
  ASSERT_TRUE(Read(kHead + "9600\r\n\r\n11\r\n\r\n14\r\n7\r\n9\r\n15\r\nFind = on\r\n"));
  EXPECT_TRUE(Config.FindOn);
  EXPECT_EQ(Config.HeaderColor, 15);

  ASSERT_TRUE(Read(kHead + "9600\r\n11\r\n14\r\n7\r\n9\r\n15 Find = on\r\n"));
  EXPECT_FALSE(Config.FindOn);

  // Five numbers, then the file ends: the setting line would be the sixth
  // number (error 106 as before), so a short file cannot carry settings.
  ASSERT_TRUE(Read(kHead + "9600\r\n11\r\n"));
  EXPECT_FALSE(Config.FindOn);
  ASSERT_TRUE(Read("C:\\BBS\\\r\nC:\\HELP\\\r\nC:\\TEXT\\\r\n"));
  EXPECT_FALSE(Config.FindOn);
  EXPECT_EQ(Config.MenuHeader, "Tavlin!");
}

// The sample configuration's notes after line 11 stay notes, and its
// settings line switches the search on.
TEST_F(ConfigSettingsTest, TheSampleConfiguration) {
  std::ifstream in(std::string(TAVLIN_SOURCE_DIR) + "/examples/TAVLIN.CFG", std::ios::binary);
  const std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(sample.empty());
  ASSERT_TRUE(Read(sample));
  EXPECT_TRUE(Config.FindOn);
  EXPECT_EQ(Config.Charset, "");
  EXPECT_EQ(Config.HeaderColor, 15);
}

}  // namespace
