// The read-only walk over a help library: every catalogue once, loops and
// repeats reported instead of followed, missing catalogues reported and
// skipped, nothing shown and nothing ended.
#include "app/library/library_walk.h"

#include <gtest/gtest.h>

#include "app/app_fixture.h"

namespace {

using app_test::AppTest;

// Writes down what the walk reported, one short line a report.
class Recorder : public LibraryVisitor {
 public:
  std::vector<std::string> events;

  void OnCatalogue(const std::string& path, const CatalogueFile& file) override {
    events.push_back("catalogue " + Base(path) + " " + std::to_string(file.Lines.size()));
  }
  void OnTopic(const std::string& path, int line, const std::string& name,
               const std::string& description) override {
    events.push_back("topic " + Base(path) + ":" + std::to_string(line) + " " + TrimmedName(name) +
                     " - " + description);
  }
  void OnMissingCatalogue(const std::string& from, int line, const std::string& path,
                          int fault) override {
    events.push_back("missing " + Base(from) + ":" + std::to_string(line) + " " + Base(path) +
                     " error " + std::to_string(fault));
  }
  void OnRepeatedCatalogue(const std::string& from, int line, const std::string& path,
                           bool loop) override {
    events.push_back(std::string(loop ? "loop " : "repeat ") + Base(from) + ":" +
                     std::to_string(line) + " " + Base(path));
  }

 private:
  static std::string Base(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }
  static std::string TrimmedName(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

class LibraryWalkTest : public AppTest {
 protected:
  std::vector<std::string> Walk(const std::string& start, bool* ok = nullptr) {
    Recorder r;
    const bool read = WalkLibrary(start, r);
    if (ok) *ok = read;
    return r.events;
  }
};

TEST_F(LibraryWalkTest, VisitsEachCatalogueOnceInEntryOrder) {
  dir.Write("TAVLIN.DAT",
            "WELCOME       Welcome\r\n*GAMES        Games\r\n*tools       Tools\r\nRULES         Rules\r\n");
  dir.Write("GAMES.DAT", "CHESS         Chess\n*TOOLS        Tools again\n");
  dir.Write("TOOLS.DAT", "EDITOR        The editor\n*TAVLIN       Back to the top\n");
  const std::vector<std::string> expected = {
      "catalogue TAVLIN.DAT 4",
      "topic TAVLIN.DAT:1 WELCOME - Welcome",
      "catalogue GAMES.DAT 2",
      "topic GAMES.DAT:1 CHESS - Chess",
      "catalogue TOOLS.DAT 2",
      "topic TOOLS.DAT:1 EDITOR - The editor",
      "loop TOOLS.DAT:2 TAVLIN.DAT",  // leads back to a catalogue still being walked
  };
  const std::vector<std::string> got = Walk("");
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 7), expected);
  // TOOLS was taken inside GAMES, which is finished: naming it again from
  // TAVLIN is a repeat, not a loop.
  EXPECT_EQ(got[7], "repeat TAVLIN.DAT:3 tools.DAT");
  EXPECT_EQ(got[8], "topic TAVLIN.DAT:4 RULES - Rules");
}

TEST_F(LibraryWalkTest, MissingCataloguesAreReportedAndSkipped) {
  bool ok = true;
  EXPECT_EQ(Walk("NOWHERE", &ok), std::vector<std::string>{"missing :0 NOWHERE.DAT error 2"});
  EXPECT_FALSE(ok);

  dir.Write("TAVLIN.DAT", "*GONE         Gone\r\nLAST          Last");
  EXPECT_EQ(Walk("", &ok), (std::vector<std::string>{"catalogue TAVLIN.DAT 2",
                                                     "missing TAVLIN.DAT:1 GONE.DAT error 2",
                                                     "topic TAVLIN.DAT:2 LAST - Last"}));
  EXPECT_TRUE(ok);
}

TEST_F(LibraryWalkTest, SelfLoopEndsAndNothingIsShownOrWritten) {
  // The line after the last line end is an (empty) entry of its own.
  dir.Write("SELF.DAT", "*SELF         Me again\r\n\r\n");
  ClearOutput();
  EXPECT_EQ(Walk("SELF"),
            (std::vector<std::string>{"catalogue SELF.DAT 2", "loop SELF.DAT:1 SELF.DAT",
                                      "topic SELF.DAT:2  - "}));
  EXPECT_TRUE(local.empty());
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
