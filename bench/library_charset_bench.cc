// Help library in UTF-8 benchmark: what decoding a library written in UTF-8
// costs next to the same library in CP437.
//  - the viewer in process (DisplayFile on a fake line and clock): one End
//    and one PgUp key in a 100,000-line topic written in UTF-8 (accents,
//    box lines, curly quotes and dashes on every line) under
//    Library-charset = utf8, next to the same topic converted to CP437 with
//    no setting. Goal: within 1.2x.
//  - the caller's search over 99 topics of 100 KB written in UTF-8 under
//    Library-charset = auto (each file decided from its first 64 KB, then
//    decoded), next to the same library in CP437. Goal: within 1.5x.
#include <cstdio>
#include <string>
#include <vector>

#include "app/door/door.h"
#include "app/door/viewer.h"
#include "app/find/find_search.h"
#include "app/library/library.h"
#include "bench/bench_support.h"
#include "kit/bbs/door_state.h"
#include "platform/dos/clock.h"
#include "platform/fossil/fake_driver.h"
#include "platform/pc/local_display.h"
#include "platform/pc/utf8_to_cp437.h"

namespace {

constexpr int kViewerLines = 100000;
constexpr int kTopics = 99;
constexpr size_t kTopicBytes = 100 * 1024;
constexpr int kRuns = 15;

std::string ViewerTopic(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    text += "Line " + std::to_string(i) +
            " \xE2\x95\x90\xE2\x95\x90 Caf\xC3\xA9 \xE2\x80\x94 \xE2\x80\x9Cwords\xE2\x80\x9D to "
            "fill it out, na\xC3\xAFve r\xC3\xA9sum\xC3\xA9.\r\n";
  }
  return text;
}

std::string SearchTopic(int topic) {
  std::string text = "\x1B[1;33mWelcome\x1B[0m to topic " + std::to_string(topic) + "\r\n";
  for (int line = 1; text.size() < kTopicBytes - 80; ++line) {
    text += "\x1B[0;36mLine " + std::to_string(line) +
            "\x1B[0m \xE2\x80\x94 some words about modems, caf\xC3\xA9s and "
            "\xE2\x80\x9Cmail\xE2\x80\x9D.\r\n";
  }
  return text + "The last line names the \x1B[1mQ\x1B[0muasar protocol.\r\n";
}

// Per End or PgUp key: DisplayFile with `pairs` pairs of End and PgUp, less
// the open alone.
double ViewerKeyMs(const std::string& dir, const std::string& name, const char* charset,
                   int pairs) {
  Door = DoorState();
  Door.AnsiGraphics = true;
  Door.LocalMode = false;
  Door.FossilActive = true;
  Door.TimeLeft = 999;
  Door.ScreenLength = 24;
  Config = Configuration();
  Config.TextPath = dir + "/";
  Config.ViewTextColor = 7;
  Config.LibraryCharset = charset;
  ConnectSpeed = 38400;
  fossil::FakeDriver& driver = fossil::LoadFakeDriver();
  driver.record_calls = false;
  driver.Type("T");
  double t0 = bench::NowMs();
  DisplayFile(name);
  const double open_ms = bench::NowMs() - t0;
  std::string keys;
  for (int i = 0; i < pairs; ++i) keys += "19";
  driver.sent.clear();
  driver.Type(keys + "T");
  t0 = bench::NowMs();
  DisplayFile(name);
  const double total = bench::NowMs() - t0;
  fossil::LoadDriver(nullptr);
  return (total - open_ms) / (2.0 * pairs);
}

// One search of the library in help for a word found nowhere (every file
// read to its end).
double SearchMs(const std::string& help, const char* charset) {
  Door = DoorState();
  Door.AnsiGraphics = true;
  Config = Configuration();
  Config.CataloguePath = help + "/";
  Config.TextPath = help + "/";
  Config.LibraryCharset = charset;
  const FindWords words = ParseFindWords("xylophone");
  const double t0 = bench::NowMs();
  SearchLibrary("", words);
  return bench::NowMs() - t0;
}

}  // namespace

int main() {
  dos::FakeClock clock({2024, 3, 14}, {12, 0, 0, 0});
  dos::SetClock(&clock);
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);

  const std::string root = bench::MakeTempDir("tavlin-charset-bench-");
  if (root.empty()) return 1;
  const std::string utf8 = root + "/utf8", cp437 = root + "/cp437";
  if (system(("mkdir -p '" + utf8 + "' '" + cp437 + "'").c_str()) != 0) return 1;

  const std::string topic = ViewerTopic(kViewerLines);
  bench::WriteFile(utf8 + "/BIG.ANS", topic);
  bench::WriteFile(cp437 + "/BIG.ANS", pc::Utf8ToCp437(topic));
  const int pairs = 200;
  // Taken in turns, the median of each: the machine's noise falls on both.
  std::vector<double> utf8_keys, cp437_keys;
  for (int i = 0; i < 7; ++i) {
    utf8_keys.push_back(ViewerKeyMs(utf8, "BIG", "utf8", pairs));
    cp437_keys.push_back(ViewerKeyMs(cp437, "BIG", "", pairs));
  }
  const double key_utf8 = bench::Median(utf8_keys);
  const double key_cp437 = bench::Median(cp437_keys);
  bench::Figure("viewer in process: End/PgUp key, 100,000-line topic in UTF-8, median",
                bench::Fmt(key_utf8, "ms"), bench::Fmt(key_cp437, "ms (CP437)"),
                bench::Fmt(key_utf8 / key_cp437, "x"));
  std::fflush(stdout);

  std::string catalogue;
  for (int i = 1; i <= kTopics; ++i) {
    std::string name = "TOPIC" + std::to_string(i);
    const std::string text = SearchTopic(i);
    bench::WriteFile(utf8 + "/" + name + ".ANS", text);
    bench::WriteFile(cp437 + "/" + name + ".ANS", pc::Utf8ToCp437(text));
    name.resize(14, ' ');
    catalogue += name + "Topic number " + std::to_string(i) + "\r\n";
  }
  bench::WriteFile(utf8 + "/TAVLIN.DAT", catalogue);
  bench::WriteFile(cp437 + "/TAVLIN.DAT", catalogue);
  SearchMs(utf8, "auto");  // the files into the page cache
  SearchMs(cp437, "");
  std::vector<double> utf8_runs, cp437_runs;
  for (int i = 0; i < kRuns; ++i) {
    utf8_runs.push_back(SearchMs(utf8, "auto"));
    cp437_runs.push_back(SearchMs(cp437, ""));
  }
  const double search_utf8 = bench::Median(utf8_runs);
  const double search_cp437 = bench::Median(cp437_runs);
  bench::Figure("search of 99 x 100 KB topics in UTF-8 (auto), a word found nowhere, median",
                bench::Fixed(search_utf8, 1, "ms"), bench::Fixed(search_cp437, 1, "ms (CP437)"),
                bench::Fixed(search_cp437 > 0 ? search_utf8 / search_cp437 : 0, 2));
  dos::SetClock(nullptr);
  bench::RemoveDir(root);
  return 0;
}
