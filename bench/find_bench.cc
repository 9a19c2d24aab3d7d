// Search benchmark: the caller's search over a library of 99 topics of
// 100 KB each (ANSI files with colour codes on every line), next to `cat` of
// the same files. Goal: under 100 ms a search. Three searches: a word found
// nowhere (every file read to its end), a word on the last line of every
// topic (every file read to its end, 99 results), and a word on the first
// line (each file read until the word is found). Medians of several runs,
// with the files in the page cache (one search first to warm it).
#include <cstdio>
#include <string>
#include <vector>

#include "app/find/find_search.h"
#include "app/library/library.h"
#include "bench/bench_support.h"
#include "kit/bbs/door_state.h"

namespace {

constexpr int kTopics = 99;
constexpr size_t kTopicBytes = 100 * 1024;
constexpr int kRuns = 15;

std::string TopicText(int topic) {
  std::string text = "\x1B[1;33mWelcome\x1B[0m to topic " + std::to_string(topic) + "\r\n";
  for (int line = 1; text.size() < kTopicBytes - 80; ++line) {
    text += "\x1B[0;36mLine " + std::to_string(line) +
            "\x1B[0m of the topic, with some words about modems and mail.\r\n";
  }
  return text + "The last line names the \x1B[1mQ\x1B[0muasar protocol.\r\n";
}

double SearchMs(const std::string& typed, size_t* found) {
  const FindWords words = ParseFindWords(typed);
  const double t0 = bench::NowMs();
  const FindResult r = SearchLibrary("", words);
  const double ms = bench::NowMs() - t0;
  *found = r.topics.size();
  return ms;
}

double CatMs(const std::string& help) {
  const std::string cmd = "cat '" + help + "'/*.ANS > /dev/null";
  const double t0 = bench::NowMs();
  if (system(cmd.c_str()) != 0) std::perror("cat");
  return bench::NowMs() - t0;
}

}  // namespace

int main() {
  const std::string root = bench::MakeTempDir("tavlin-find-bench-");
  if (root.empty()) return 1;
  const std::string help = root + "/help";
  if (system(("mkdir -p '" + help + "'").c_str()) != 0) return 1;
  std::string catalogue;
  size_t bytes = 0;
  for (int i = 1; i <= kTopics; ++i) {
    std::string name = "TOPIC" + std::to_string(i);
    const std::string text = TopicText(i);
    bytes += text.size();
    bench::WriteFile(help + "/" + name + ".ANS", text);
    name.resize(14, ' ');
    catalogue += name + "Topic number " + std::to_string(i) + "\r\n";
  }
  bench::WriteFile(help + "/TAVLIN.DAT", catalogue);

  Door = DoorState();
  Door.AnsiGraphics = true;
  Config = Configuration();
  Config.CataloguePath = help + "/";
  Config.TextPath = help + "/";

  struct Search {
    const char* what;
    const char* typed;
  } searches[] = {
      {"a word found nowhere", "xylophone"},
      {"a word on every topic's last line", "quasar"},
      {"a word on every topic's first line", "welcome"},
  };
  size_t found = 0;
  SearchMs("xylophone", &found);  // the files into the page cache
  std::vector<double> cat;
  for (int i = 0; i < kRuns; ++i) cat.push_back(CatMs(help));
  const double cat_ms = bench::Median(cat);
  std::fprintf(stderr, "%d topics, %zu bytes in all\n", kTopics, bytes);

  for (const Search& s : searches) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) times.push_back(SearchMs(s.typed, &found));
    const double ms = bench::Median(times);
    std::fprintf(stderr, "%s: %zu topics found\n", s.what, found);
    bench::Figure("search of 99 x 100 KB topics, " + std::string(s.what) + ", median",
                  bench::Fixed(ms, 1, "ms"), bench::Fixed(cat_ms, 1, "ms (cat)"),
                  bench::Fixed(cat_ms > 0 ? ms / cat_ms : 0, 1));
  }
  bench::RemoveDir(root);
  return 0;
}
