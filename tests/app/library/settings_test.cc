// TAVLIN.CFG settings: the shape of a setting line, the known names and
// values, and which unknown names count as misspellings of a known one.
#include "app/library/settings.h"

#include <gtest/gtest.h>

namespace {

TEST(Settings, SettingLineShape) {
  struct Case {
    const char* line;
    bool setting;
    const char* name;
    const char* value;
  } cases[] = {
      {"Find = on", true, "Find", "on"},
      {"  charset=utf8  ", true, "charset", "utf8"},
      {"\tFind\t=\t", true, "Find", ""},
      {"Max-Lines_2 = 5 or so", true, "Max-Lines_2", "5 or so"},
      // Notes: no '=' right after the name, or no name first.
      {"Find on", false, "", ""},
      {"Find: on", false, "", ""},
      {"  1  DORINFO1.DEF and EXITINFO.BBS = the drop files", false, "", ""},
      {"= on", false, "", ""},
      {"", false, "", ""},
      {"Paths may be written DOS-style (HELP\\TOPICS\\) or native.", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string name = "x", value = "x";
    EXPECT_EQ(SplitSettingLine(c.line, &name, &value), c.setting) << c.line;
    if (c.setting) {
      EXPECT_EQ(name, c.name) << c.line;
      EXPECT_EQ(value, c.value) << c.line;
    }
  }
}

TEST(Settings, NamesAndValuesAreCaseBlind) {
  const SettingRow* find = FindSetting("FIND");
  ASSERT_NE(find, nullptr);
  EXPECT_STREQ(find->Name, "Find");
  EXPECT_TRUE(SettingTakes(*find, "On"));
  EXPECT_TRUE(SettingTakes(*find, "off"));
  EXPECT_FALSE(SettingTakes(*find, "yes"));
  EXPECT_FALSE(SettingTakes(*find, ""));
  EXPECT_EQ(SettingValuesText(*find), "on or off");
  const SettingRow* charset = FindSetting("charSET");
  ASSERT_NE(charset, nullptr);
  EXPECT_EQ(SettingValuesText(*charset), "cp437, utf8 or auto");
  EXPECT_EQ(FindSetting("Fin"), nullptr);
}

TEST(Settings, MisspeltNames) {
  struct Case {
    const char* name;
    const char* meant;  // nullptr: not taken for a setting
  } cases[] = {
      {"Fnd", "Find"},         {"Fidn", "Find"},      {"Finds", "Find"},
      {"FIMD", "Find"},        {"Charst", "Charset"}, {"Chraset", "Charset"},
      {"Charsets", "Charset"}, {"Carest", "Charset"},  // two edits in a long name
      {"Find", nullptr},                               // known names are no misspelling
      {"Fond", "Find"},        {"Fonts", nullptr},    {"Line", nullptr},
      {"Chart", nullptr},      {"Kolor", nullptr},    {"F", nullptr},
      {"Characters", nullptr},
  };
  for (const Case& c : cases) {
    const SettingRow* row = MisspeltSetting(c.name);
    if (c.meant == nullptr) {
      EXPECT_EQ(row, nullptr) << c.name;
    } else {
      ASSERT_NE(row, nullptr) << c.name;
      EXPECT_STREQ(row->Name, c.meant) << c.name;
    }
  }
}

}  // namespace
