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
  for (const char* name : {"VX_FOSSIL", "VX_COM1", "VX_LOCAL", "VX_DRIVE_X", "VX_DEBUG", "OUTBUFF",
                           "RASEM", "RA, QUICK"}) {
    EXPECT_TRUE(HasEntry(env, name)) << name << " in\n" << env;
  }
  // The values of VX_FOSSIL, each an entry of its own.
  for (const char* value : {"unset", "stdio", "socket:N", "telnet:N", "serial", "tcp:ADDRESS"})
    EXPECT_TRUE(HasEntry(env, value)) << value;
}

TEST(ManualPage, EachExitStatusAndOptionHasAnEntry) {
  const std::string status = Section("EXIT STATUS");
  for (const char* code : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "64", "other"})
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

}  // namespace
}  // namespace packaging
