// Fuzz target of the --stats log reader: any bytes as a usage log, read
// line by line into the tally and laid out as the report, in UTF-8 and in
// ASCII. The report never passes a control byte of the log on, outside
// UTF-8 holds nothing but ASCII, and keeps to 80 columns. The first line
// also goes the other way: as a caller's CP437 text written into a log line
// and read back, it is one whole line that gives the text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/log/log_line.h"
#include "app/stats/stats_report.h"
#include "app/stats/usage_tally.h"
#include "platform/pc/cp437.h"

namespace {

size_t Columns(std::string_view line) {
  size_t n = 0;
  for (const char c : line) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

void CheckReport(const std::string& report, bool utf8) {
  size_t start = 0;
  for (size_t at; (at = report.find('\n', start)) != std::string::npos; start = at + 1) {
    if (Columns(std::string_view(report).substr(start, at - start)) > 80) abort();
  }
  for (const char c : report) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b != '\n' && (b < 0x20 || b == 0x7F)) abort();
    if (!utf8 && b >= 0x80) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  UsageTally tally;
  size_t start = 0;
  int number = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    tally.AddLine(text.substr(start, end - start), "log:" + std::to_string(++number));
    start = end + 1;
  }
  if (tally.BadLines() > number) abort();
  ReportSettings settings;
  settings.LogName = "log";
  settings.LibraryWalked = true;
  settings.Library = {{"WELCOME", "Welcome"}, {std::string(text.substr(0, 20)), "x"}};
  for (const bool utf8 : {true, false}) {
    settings.Utf8 = utf8;
    CheckReport(UsageReport(tally, settings), utf8);
  }

  // The writer's side: the first line as a caller's text.
  const std::string cp437(text.substr(0, text.find('\n')));
  const std::string line =
      LogLineWriter("2026-03-14T21:07:45+01:00", 1, "2", kEventSearch).Text("words", cp437).Line();
  if (line.find('\n') != line.size() - 1) abort();
  LogRecord record;
  if (!ParseLogLine(std::string_view(line).substr(0, line.size() - 1), &record)) abort();
  std::string expected;
  for (const char c : cp437) {
    const uint8_t b = static_cast<uint8_t>(c);
    expected += b < 0x80 ? std::string(1, c) : pc::Cp437ToUtf8(b);
  }
  const std::string* words = record.Get("words");
  if (words == nullptr || *words != expected || record.size() != 5) abort();
  return 0;
}
