// The manual page's source: groff formats it without a warning, man renders
// it, and the sections a sysop looks things up in have an entry for each
// environment variable the door reads, each exit status it ends with and
// each option it answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packaging/packaging_support.h"

namespace packaging {
namespace {

std::string PagePath() {
  return std::string(TAVLIN_SOURCE_DIR) + "/docs/tavlin.1";
}

// The page as man shows it on an 80-column terminal, in plain ASCII.
std::string Rendered() {
  static const std::string text =
      RunCommand("LC_ALL=C MANWIDTH=80 man -l '" + PagePath() + "'").out;
  return text;
}

// The text of one section of the rendered page: from its heading (a line of
// its own at the left margin) to the next heading.
std::string Section(const std::string& heading) {
  const std::string page = Rendered();
  size_t start = page.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  start += heading.size() + 2;
  size_t end = start;
  while ((end = page.find('\n', end)) != std::string::npos) {
    if (end + 1 < page.size() && page[end + 1] >= 'A' && page[end + 1] <= 'Z') break;
    ++end;
  }
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// True when a line of the section starts (after the indent) with the text:
// an entry of its own, not a mention in passing.
bool HasEntry(const std::string& section, const std::string& text) {
  size_t at = 0;
  while ((at = section.find(text, at)) != std::string::npos) {
    size_t line_start = section.rfind('\n', at);
    line_start = line_start == std::string::npos ? 0 : line_start + 1;
    if (section.find_first_not_of(' ', line_start) == at) return true;
    at += text.size();
  }
  return false;
}

TEST(ManualPage, GroffFormatsItWithoutAWarning) {
  CommandResult groff = RunCommand("groff -man -ww -z '" + PagePath() + "'");
  EXPECT_EQ(groff.status, 0);
  EXPECT_EQ(groff.err, "");
  CommandResult man = RunCommand("LC_ALL=C MANWIDTH=80 man -l '" + PagePath() + "' >/dev/null");
  EXPECT_EQ(man.status, 0);
  EXPECT_EQ(man.err, "");
  // whatis and apropos find the page by its NAME line.
  CommandResult whatis = RunCommand("lexgrog '" + PagePath() + "'");
  EXPECT_EQ(whatis.status, 0) << whatis.out << whatis.err;
}

TEST(ManualPage, HasTheSectionsASysopLooksFor) {
  for (const char* heading :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "ARGUMENTS", "OPTIONS", "ENVIRONMENT", "FILES",
        "EXIT STATUS", "SIGNALS", "EXAMPLES", "SEE ALSO"}) {
    EXPECT_NE(Section(heading), "") << heading << " missing in\n" << Rendered();
  }
}

TEST(ManualPage, EachEnvironmentVariableHasAnEntry) {
  const std::string env = Section("ENVIRONMENT");
  for (const char* name :
       {"VX_FOSSIL", "VX_COM1", "VX_LOCAL", "VX_DRIVE_X", "VX_DEBUG", "OUTBUFF", "RASEM",
        "RA, QUICK", "VX_DROPFILE", "VX_NODE", "SBBSNNUM", "VX_CHARSET"}) {
    EXPECT_TRUE(HasEntry(env, name)) << name << " in\n" << env;
  }
  // The values of VX_FOSSIL, each an entry of its own.
  for (const char* value : {"unset", "stdio", "socket:N", "telnet:N", "serial", "tcp:ADDRESS"})
    EXPECT_TRUE(HasEntry(env, value)) << value;
}

TEST(ManualPage, EachExitStatusAndOptionHasAnEntry) {
  const std::string status = Section("EXIT STATUS");
  for (const char* code : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "64", "75", "other"})
    EXPECT_TRUE(HasEntry(status, code)) << code << " in\n" << status;
  const std::string options = Section("OPTIONS");
  for (const char* option : {"-h, --help", "-V, --version", "-s, --socket=N", "-c, --connect=ADDRESS",
                             "--"})
    EXPECT_TRUE(HasEntry(options, option)) << option << " in\n" << options;
  const std::string files = Section("FILES");
  for (const char* file : {"TAVLIN.CFG", "Catalogues", "Topic files", "Drop files", "PROG_ERR.LOG",
                           "VX_Debug.Log", "Line 1", "Line 2", "Line 3", "Line 4", "Line 6"})
    EXPECT_TRUE(HasEntry(files, file)) << file << " in\n" << files;
}

// The lines of one part of `tavlin --help`: from the line that is the
// heading up to the next empty line.
std::vector<std::string> UsagePart(const std::string& heading) {
  const std::string usage = RunCommand("'" + std::string(TAVLIN_BUILD_DIR) + "/tavlin' --help").out;
  std::vector<std::string> lines;
  size_t at = usage.find("\n" + heading);
  if (at == std::string::npos) return lines;
  at = usage.find('\n', at + 1);
  while (at != std::string::npos && at + 1 < usage.size() && usage[at + 1] != '\n') {
    const size_t end = usage.find('\n', at + 1);
    lines.push_back(usage.substr(at + 1, end - at - 1));
    at = end;
  }
  return lines;
}

// The first column of a usage line ("  -d, --dropfile=PATH  drop file ..."):
// the text up to two blanks in a row, without the leading indent; "" for a
// line that goes on with the text of the one before.
std::string FirstColumn(const std::string& line) {
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos || start > 6) return "";
  return line.substr(start, line.find("  ", start) - start);
}

// What --help lists, the page has an entry for: each option (in the form
// --help shows it, up to its value), each environment variable and each
// setting of TAVLIN.CFG.
TEST(ManualPage, EverythingTheUsageTextListsHasAnEntry) {
  const std::string options = Section("OPTIONS");
  const std::vector<std::string> option_lines = UsagePart("Options:");
  ASSERT_FALSE(option_lines.empty());
  for (const std::string& line : option_lines) {
    const std::string option = FirstColumn(line);
    if (option.empty()) continue;
    const std::string name = option.substr(0, option.find('='));
    EXPECT_TRUE(HasEntry(options, name)) << name << " in\n" << options;
  }
  const std::string env = Section("ENVIRONMENT");
  const std::vector<std::string> env_lines = UsagePart("Environment:");
  ASSERT_FALSE(env_lines.empty());
  for (const std::string& line : env_lines) {
    std::string names = FirstColumn(line);
    names = names.substr(0, names.find('='));
    for (size_t at = 0; at < names.size();) {
      size_t end = names.find(", ", at);
      if (end == std::string::npos) end = names.size();
      const std::string name = names.substr(at, end - at);
      EXPECT_TRUE(HasEntry(env, name)) << name << " in\n" << env;
      at = end + 2;
    }
  }
  const std::string files = Section("FILES");
  std::vector<std::string> setting_lines = UsagePart("Settings in TAVLIN.CFG");
  ASSERT_FALSE(setting_lines.empty());
  for (const std::string& line : setting_lines) {
    const std::string setting = FirstColumn(line);
    if (setting.empty()) continue;
    const std::string name = setting.substr(0, setting.find(" = ") + 3);
    EXPECT_TRUE(HasEntry(files, name)) << name << " in\n" << files;
  }
}

}  // namespace
}  // namespace packaging
