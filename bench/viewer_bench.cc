// Viewer benchmark: the cost of one End and one PgUp key in a 100,000-line
// topic next to a 100-line topic. Goal: the same cost, wherever the page lies.
//  - in process: DisplayFile on a fake line and clock, keys End/PgUp repeated,
//    time per key (the page drawn and sent one character at a time);
//  - the built door: a remote ANSI caller on a socketpair, time from a key to
//    the end of the page it brings.
// Also: the time to open and size each topic, and the door's peak memory,
// with the same two topics and with a 200 MiB topic of empty lines.
#include <cstdio>
#include <string>
#include <vector>

#include "app/door/door.h"
#include "app/door/viewer.h"
#include "app/library/library.h"
#include "bench/door_run.h"
#include "kit/bbs/door_state.h"
#include "platform/dos/clock.h"
#include "platform/dos/exit.h"
#include "platform/fossil/fake_driver.h"
#include "platform/pc/local_display.h"

namespace {

constexpr int kBigLines = 100000;
constexpr int kSmallLines = 100;
constexpr size_t kHugeBytes = 200u << 20;  // 200 MiB of empty lines

std::string TopicText(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    text += "Line " + std::to_string(i) + " of the topic, with some words to fill it out.\r\n";
  }
  return text;
}

struct InProcess {
  double open_ms = 0;  // DisplayFile up to its first page
  double key_ms = 0;   // per End or PgUp key
};

// DisplayFile with `keys` pairs of End and PgUp, then T.
InProcess RunInProcess(const std::string& dir, const std::string& name, int pairs) {
  Door = DoorState();
  Door.AnsiGraphics = true;
  Door.LocalMode = false;
  Door.FossilActive = true;  // the port is open, as after OpenPort
  Door.TimeLeft = 999;
  Door.ScreenLength = 24;
  Config = Configuration();
  Config.TextPath = dir + "/";
  Config.ViewTextColor = 7;
  ConnectSpeed = 38400;
  fossil::FakeDriver& driver = fossil::LoadFakeDriver();
  driver.record_calls = false;

  InProcess r;
  // First the open alone: T at once.
  driver.Type("T");
  double t0 = bench::NowMs();
  DisplayFile(name);
  r.open_ms = bench::NowMs() - t0;

  std::string keys;
  for (int i = 0; i < pairs; ++i) keys += "19";
  driver.sent.clear();
  driver.Type(keys + "T");
  t0 = bench::NowMs();
  DisplayFile(name);
  const double total = bench::NowMs() - t0;
  r.key_ms = (total - r.open_ms) / (2.0 * pairs);
  fossil::LoadDriver(nullptr);
  return r;
}

// Through the built door: the caller opens the topic (entry `entry` of the
// menu), then presses End and PgUp `pairs` times; the time from each key to
// the prompt that closes the page it brings.
double RunDoor(const std::string& binary, const std::string& bbs, int entry, int pairs,
               long* max_rss_kb) {
  bench::DoorProcess p = bench::StartDoor(bbs, binary);
  std::vector<double> times;
  bool ok = bench::WaitFor(p, "[M] for more choices");
  std::string choose;
  for (int i = 1; i < entry; ++i) choose += "2";
  bench::Send(p, choose + "\r");
  ok = ok && bench::WaitFor(p, "[T] for Topics");
  for (int i = 0; ok && i < pairs; ++i) {
    for (const char* key : {"1", "9"}) {
      const double t0 = bench::NowMs();
      bench::Send(p, key);
      ok = bench::WaitFor(p, "[T] for Topics");
      times.push_back(bench::NowMs() - t0);
    }
  }
  // The door's peak while the long topic is still open; T, E and Y then end the call.
  bench::NotePeakRss(p);
  bench::Send(p, "TEY");
  *max_rss_kb = bench::WaitDoor(p).peak_rss_kb;
  if (!ok) {
    std::fprintf(stderr, "viewer_bench: the door did not answer as expected; it sent:\n%s\n",
                 p.received.substr(0, 2000).c_str());
  }
  return bench::Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  // A door that ends early must not take the benchmark with it.
  signal(SIGPIPE, SIG_IGN);
  dos::FakeClock clock({2024, 3, 14}, {12, 0, 0, 0});
  dos::SetClock(&clock);
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);

  const std::string bbs = bench::MakeBbs(true);
  // Topic 1 is long, topic 2 short (each also as the .ANS the viewer opens).
  bench::WriteFile(bbs + "/help/TOPIC1.ANS", TopicText(kBigLines));
  bench::WriteFile(bbs + "/help/TOPIC2.ANS", TopicText(kSmallLines));
  bench::WriteFile(bbs + "/help/TOPIC3.ANS", std::string(kHugeBytes, '\n'));

  const int pairs = 200;
  const InProcess big = RunInProcess(bbs + "/help", "TOPIC1", pairs);
  const InProcess small = RunInProcess(bbs + "/help", "TOPIC2", pairs);
  dos::SetClock(nullptr);

  bench::Figure("viewer in process: End/PgUp key, 100,000-line topic", bench::Fmt(big.key_ms, "ms"),
                bench::Fmt(small.key_ms, "ms (100 lines)"),
                bench::Fmt(big.key_ms / small.key_ms, "x"));
  bench::Figure("viewer in process: open and size topic", bench::Fmt(big.open_ms, "ms"),
                bench::Fmt(small.open_ms, "ms (100 lines)"),
                bench::Fmt(big.open_ms / small.open_ms, "x"));

  std::fflush(stdout);

  // The door runs in the BBS directory: its path must not be relative.
  char resolved[4096];
  const char* given = argc > 1 ? argv[1] : TAVLIN_BINARY;
  const std::string binary = realpath(given, resolved) ? resolved : given;
  long rss_big = 0, rss_small = 0;
  const double door_big = RunDoor(binary, bbs, 1, 25, &rss_big);
  const double door_small = RunDoor(binary, bbs, 2, 25, &rss_small);
  bench::Figure("viewer via the door: End/PgUp key to full page, 100,000-line topic",
                bench::Fmt(door_big, "ms"), bench::Fmt(door_small, "ms (100 lines)"),
                bench::Fmt(door_big / door_small, "x"));
  bench::Figure("viewer via the door: peak RSS, 100,000-line topic",
                bench::Fmt(rss_big / 1024.0, "MB"),
                bench::Fmt(rss_small / 1024.0, "MB (100 lines)"),
                bench::Fmt(static_cast<double>(rss_big) / rss_small, "x"));
  // Goal: under 64 MB, whatever the topic's size.
  long rss_huge = 0;
  const double door_huge = RunDoor(binary, bbs, 3, 2, &rss_huge);
  bench::Figure("viewer via the door: peak RSS, 200 MiB topic of empty lines",
                bench::Fmt(rss_huge / 1024.0, "MB"), "64 MB (goal)",
                bench::Fmt(rss_huge / 1024.0 / 64.0, "x"));
  bench::Figure("viewer via the door: End/PgUp key to full page, 200 MiB topic",
                bench::Fmt(door_huge, "ms"), bench::Fmt(door_small, "ms (100 lines)"),
                bench::Fmt(door_huge / door_small, "x"));
  bench::RemoveDir(bbs);
  return 0;
}
