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

// Each row sets its setting through its own Apply: a fixed value
// lower-cased, a free value (a path) as written; a value the row does not
// take calls nothing.
std::string applied;
void Record(const std::string& value, Configuration* config) {
  applied = value;
  config->Charset = "set";
}

TEST(Settings, EachRowAppliesItsOwnSetting) {
  const SettingRow fixed{"Colour", "red|blue", nullptr, "a colour", Record};
  const SettingRow free{"Log", nullptr, "PATH", "a path", Record};
  struct Case {
    const SettingRow* row;
    const char* value;
    bool takes;
    const char* applied;
  } cases[] = {
      {&fixed, "Blue", true, "blue"},
      {&fixed, "green", false, ""},
      {&fixed, "", false, ""},
      {&free, "/Var/Log/Tavlin Usage.LOG", true, "/Var/Log/Tavlin Usage.LOG"},
      {&free, "C:\\BBS\\LOGS\\", true, "C:\\BBS\\LOGS\\"},
      {&free, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row->Name) + " = " + c.value);
    applied.clear();
    Configuration config;
    EXPECT_EQ(ApplySetting(*c.row, c.value, &config), c.takes);
    EXPECT_EQ(applied, c.applied);
    EXPECT_EQ(config.Charset, c.takes ? "set" : "");
  }
  EXPECT_EQ(SettingValuesText(free), "PATH");
  EXPECT_EQ(SettingValuesText(fixed), "red or blue");
}

// Through the door's own table a line sets only its own row's setting.
TEST(Settings, LinesSetOnlyTheirOwnSetting) {
  Configuration config;
  EXPECT_TRUE(ApplySettingLine("Find = ON", &config));
  EXPECT_TRUE(config.FindOn);
  EXPECT_EQ(config.Charset, "");
  EXPECT_TRUE(ApplySettingLine("charset = UTF8", &config));
  EXPECT_EQ(config.Charset, "utf8");
  EXPECT_TRUE(config.FindOn);
  EXPECT_FALSE(ApplySettingLine("Charset = latin1", &config));
  EXPECT_FALSE(ApplySettingLine("Fnd = off", &config));
  EXPECT_EQ(config.Charset, "utf8");
  EXPECT_TRUE(config.FindOn);
}

}  // namespace
