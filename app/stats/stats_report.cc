// Laying out the usage report in 80 columns.
#include "app/stats/stats_report.h"

#include <algorithm>
#include <cstdio>

#include "platform/pc/utf8_to_cp437.h"

namespace {

constexpr size_t kNameWidth = 12;
constexpr size_t kBarWidth = 40;
constexpr int kChartRows = 6;
constexpr int kChartDays = 30;
// The tally names the same number of bad lines through its own constant, and the two must stay
// equal: UsageReport takes this one off the total, so 8 bad lines print five places and "and 3
// more".
constexpr size_t kBadLinesNamed = 5;

// Indexed by eighths of a column, 0 to 8. The empty string at 0 lets Bar append its remainder
// without a test when the bar ends on a whole column.
const char* const kEighths[] = {"",       "\u258F", "\u258E", "\u258D", "\u258C",
                                "\u258B", "\u258A", "\u2589", "\u2588"};
// Index 0 is a blank here, not an empty string: an empty day must still take its columns, or the
// days to its right would shift left.
const char* const kRising[] = {" ",      "\u2581", "\u2582", "\u2583", "\u2584",
                               "\u2585", "\u2586", "\u2587", "\u2588"};

// One code point from text at *i; -1 (one byte taken) for a byte that does
// not start a well-formed sequence.
int32_t NextCodePoint(const std::string& text, size_t* i) {
  // The reader is told how many bytes are left, so a sequence cut off at the end of the text is
  // not read past it. Callers keep *i below text.size().
  const pc::Utf8Char c =
      pc::ReadUtf8Char(reinterpret_cast<const uint8_t*>(text.data()) + *i, text.size() - *i);
  if (!c.valid) {
    // Stepping one byte keeps the callers' loops moving and lets a good character right after the
    // bad byte be read.
    ++*i;
    return -1;
  }
  *i += c.length;
  return static_cast<int32_t>(c.code_point);
}

bool Harmless(int32_t cp, bool utf8) {
  if (cp < 0x20 || cp == 0x7F) return false;
  if (cp >= 0x80 && !utf8) return false;
  if (cp >= 0x80 && cp < 0xA0) return false;  // C1 controls
  return true;
}

// Pads by characters shown, not bytes: a name of 4 characters in 5 bytes still gets 8 blanks at
// width 12. ShownWidth is at most width, so the unsigned subtraction cannot wrap.
std::string Padded(const std::string& text, size_t width, bool utf8) {
  const std::string shown = ShownText(text, width, utf8);
  return shown + std::string(width - ShownWidth(text, width, utf8), ' ');
}

// Counts bytes, so it suits ASCII text such as numbers and durations. Text wider than the column
// is kept whole: the row grows, but no digit is lost.
std::string Right(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string Num(int64_t n) {
  return std::to_string(n);
}

std::string Duration(int64_t seconds) {
  // The histogram's median is -1 when it holds no times, as for a topic that was opened but has no
  // event for leaving it.
  if (seconds < 0) return "-";
  char text[32];
  // The histogram's last bucket has no upper end and reports its start, 7200, so that value can
  // only be shown as "more than". Below it, 3725 seconds gives 1:02:05.
  if (seconds >= 7200) return ">2:00:00";
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(seconds / 60),
                  static_cast<int>(seconds % 60));
  }
  return text;
}

// A stamp as "2026-12-26 04:15" (its offset left out).
std::string ShortStamp(const std::string& stamp) {
  if (stamp.size() < 16) return stamp;
  return stamp.substr(0, 10) + " " + stamp.substr(11, 5);
}

// Scales count so that the largest one fills kBarWidth columns, adding most / 2 to round to the
// nearest step. With count 1 and most 3 this is 13 '#', or 107 eighths: 13 full blocks and one of
// three eighths.
std::string Bar(int64_t count, int64_t most, bool utf8) {
  if (most <= 0 || count <= 0) return std::string();
  if (!utf8) {
    size_t n = static_cast<size_t>((count * static_cast<int64_t>(kBarWidth) + most / 2) / most);
    return std::string(std::max<size_t>(n, 1), '#');
  }
  int64_t eighths = (count * static_cast<int64_t>(kBarWidth) * 8 + most / 2) / most;
  // A small count beside a very large one would round to no bar at all; it keeps at least the
  // thinnest block.
  if (eighths < 1) eighths = 1;
  std::string bar;
  for (int64_t i = 0; i < eighths / 8; ++i) bar += kEighths[8];
  bar += kEighths[eighths % 8];
  return bar;
}

// The columns Bar fills, needed because a block character takes three bytes and the bar's size()
// would pad wrongly. It repeats Bar's arithmetic, so the two must change together. A started
// column counts whole: 107 eighths take 14 columns.
size_t BarWidth(int64_t count, int64_t most, bool utf8) {
  if (most <= 0 || count <= 0) return 0;
  if (!utf8) {
    size_t n = static_cast<size_t>((count * static_cast<int64_t>(kBarWidth) + most / 2) / most);
    return std::max<size_t>(n, 1);
  }
  int64_t eighths = (count * static_cast<int64_t>(kBarWidth) * 8 + most / 2) / most;
  if (eighths < 1) eighths = 1;
  return static_cast<size_t>(eighths / 8 + (eighths % 8 ? 1 : 0));
}

void TopicsSection(const UsageTally& tally, const ReportSettings& s, std::string* out) {
  std::vector<const TopicTally*> opened;
  int64_t most = 0;
  for (const auto& t : tally.Topics()) {
    // An event for leaving a topic makes an entry too, so a topic can be in the tally with no
    // opening counted.
    if (t.second.Opened == 0) continue;
    opened.push_back(&t.second);
    most = std::max(most, t.second.Opened);
  }
  // The stable sort leaves topics with equal counts in the order the tally gave them, so the same
  // log gives the same report.
  std::stable_sort(opened.begin(), opened.end(),
                   [](const TopicTally* a, const TopicTally* b) { return a->Opened > b->Opened; });
  *out += "\nTopics by times opened" + std::string(kNameWidth + kBarWidth - 19, ' ') +
          "  opened  median time\n";
  if (opened.empty()) *out += "  (no topic was opened)\n";
  for (const TopicTally* t : opened) {
    const std::string bar = Bar(t->Opened, most, s.Utf8);
    const size_t width = BarWidth(t->Opened, most, s.Utf8);
    *out += "  " + Padded(t->Name, kNameWidth, s.Utf8) + " " + bar +
            std::string(kBarWidth - width, ' ') + Right(Num(t->Opened), 8) +
            Right(Duration(t->Seconds.Median()), 13) + "\n";
  }
}

void NeverOpenedSection(const UsageTally& tally, const ReportSettings& s, std::string* out) {
  // Without a walk the library list is empty, and the text below would claim that every topic was
  // opened; the reason is printed instead.
  if (!s.LibraryWalked) {
    *out += "\nTopics no call opened: not known (" + s.WhyNotWalked + ")\n";
    return;
  }
  std::vector<const LibraryTopic*> never;
  for (const LibraryTopic& topic : s.Library) {
    // The tally files topics under this same key, so a difference in letter case or trailing
    // blanks does not make an opened topic look unopened.
    const auto found = tally.Topics().find(UsageTally::Key(topic.Name));
    if (found == tally.Topics().end() || found->second.Opened == 0) never.push_back(&topic);
  }
  *out += "\nTopics no call opened (" + Num(static_cast<int64_t>(never.size())) + " of " +
          Num(static_cast<int64_t>(s.Library.size())) + " in the library)\n";
  if (never.empty()) *out += "  (none: every topic was opened)\n";
  for (const LibraryTopic* topic : never) {
    *out += "  " + Padded(topic->Name, kNameWidth, s.Utf8) + " " +
            ShownText(topic->Description, 80 - 3 - kNameWidth, s.Utf8) + "\n";
  }
}

void SearchesSection(const UsageTally& tally, const ReportSettings& s, std::string* out) {
  std::vector<const SearchTally*> failed;
  for (const auto& f : tally.FailedSearches()) failed.push_back(&f.second);
  // The most frequent come first; among equal counts the one searched for last leads, as stamps
  // compare as text.
  std::stable_sort(failed.begin(), failed.end(), [](const SearchTally* a, const SearchTally* b) {
    return a->Count != b->Count ? a->Count > b->Count : a->Last > b->Last;
  });
  *out += "\nSearches that found nothing (" + Num(static_cast<int64_t>(failed.size())) +
          " different, of " + Num(tally.Searches()) + " searches)\n";
  if (failed.empty()) return;
  *out += "   times  last              words\n";
  // The count, the stamp and the gaps take 8 + 2 + 16 + 2 = 28 columns, so words cut at 52
  // characters keep the row within 80.
  for (const SearchTally* f : failed) {
    *out += Right(Num(f->Count), 8) + "  " + ShortStamp(f->Last) + "  " +
            ShownText(f->Words, 80 - 28, s.Utf8) + "\n";
  }
}

void EndsSection(const UsageTally& tally, const ReportSettings& s, std::string* out) {
  *out += "\nHow calls ended\n";
  *out += "    code  reason                  calls\n";
  for (const auto& e : tally.Ends()) {
    *out += Right(Num(e.first), 8) + "  " + Padded(e.second.Reason, 20, s.Utf8) +
            Right(Num(e.second.Count), 9) + "\n";
  }
  const int64_t missing = tally.CallsWithoutEnd();
  // The line also appears with a count of 0 when no end was logged, so the table is not left with
  // headings alone.
  if (missing > 0 || tally.Ends().empty()) {
    *out += "  no end event (a killed door, or a call still on line): " + Num(missing) + "\n";
  }
}

void ChartSection(const UsageTally& tally, const ReportSettings& s, std::string* out) {
  // Last is empty when no event was counted, and DayNumber reads ten characters without checking
  // the length.
  if (tally.Last().size() < 10) return;
  const int64_t last = DayNumber(tally.Last());
  // Both ends are shown, so the first of 30 days lies 29 before the last.
  const int64_t first = last - (kChartDays - 1);
  int64_t counts[kChartDays] = {};
  int64_t most = 0;
  for (int d = 0; d < kChartDays; ++d) {
    const auto found = tally.CallsByDay().find(DateOfDay(first + d));
    // Days without calls have no entry in the tally; they stay in the chart as gaps so that the
    // time scale is even.
    counts[d] = found == tally.CallsByDay().end() ? 0 : found->second;
    most = std::max(most, counts[d]);
  }
  *out += "\nCalls a day, " + DateOfDay(first) + " to " + DateOfDay(last) + "\n";
  const std::string most_text = Num(most);
  const size_t label = std::max<size_t>(most_text.size(), 1);
  // Text comes out from the top down, so the highest row is built first; it alone carries the
  // label, the busiest day's count.
  for (int row = kChartRows; row >= 1; --row) {
    std::string line = "  ";
    line += row == kChartRows ? Right(most_text, label) : std::string(label, ' ');
    line += " |";
    for (int d = 0; d < kChartDays; ++d) {
      // Eighths of a row filled for this day, from the bottom up.
      int64_t eighths = most > 0 ? (counts[d] * kChartRows * 8 + most / 2) / most : 0;
      if (counts[d] > 0 && eighths < 1) eighths = 1;
      // This row's share of the column, held within 0..8 because it indexes kRising. With 3 calls
      // against a busiest day of 10, eighths is (3 * 48 + 5) / 10 = 14: row 1 gets 8, row 2 gets 6
      // and row 3, at -2, gets 0.
      const int64_t in_row = std::min<int64_t>(8, std::max<int64_t>(0, eighths - (row - 1) * 8));
      if (s.Utf8) {
        // Two cells a day, matching the two dashes a day on the axis and the two characters of the
        // '#' form.
        line += kRising[in_row];
        line += kRising[in_row];
      } else {
        // Without block characters a cell is either full or blank, and it is filled from half a
        // row up.
        line += in_row >= 4 ? "##" : "  ";
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    *out += line + "\n";
  }
  std::string axis = "  " + Right("0", label) + " +" + std::string(kChartDays * 2, '-');
  std::string days = "  " + std::string(label, ' ') + "  ";
  // Every fifth day is labelled: five days are ten columns wide, which the two digits of the day
  // and eight blanks fill exactly.
  for (int d = 0; d < kChartDays; d += 5) {
    const std::string date = DateOfDay(first + d);
    days += date.substr(8, 2) + std::string(8, ' ');
  }
  while (!days.empty() && days.back() == ' ') days.pop_back();
  *out += axis + "\n" + days + "   (day of the month)\n";
}

}  // namespace

std::string ShownText(const std::string& text, size_t width, bool utf8) {
  std::string out;
  size_t shown = 0;
  // Stops at width characters or at the end of the text, whichever comes first. Good characters
  // are copied with all their bytes, so the cut does not fall inside a UTF-8 sequence.
  for (size_t i = 0; i < text.size() && shown < width;) {
    const size_t start = i;
    const int32_t cp = NextCodePoint(text, &i);
    if (cp < 0 || !Harmless(cp, utf8)) {
      out += '?';
    } else {
      out.append(text, start, i - start);
    }
    ++shown;
  }
  return out;
}

// Takes the same steps as ShownText without building the text. Both count one for a character and
// one for a bad byte, whether or not it becomes '?', so utf8 makes no difference to the result.
size_t ShownWidth(const std::string& text, size_t width, bool utf8) {
  size_t shown = 0;
  for (size_t i = 0; i < text.size() && shown < width;) {
    NextCodePoint(text, &i);
    ++shown;
  }
  return shown;
}

// Builds the whole report as one string, each section appending its own part. The heading takes 27
// columns, which leaves 53 for the log's name.
std::string UsageReport(const UsageTally& tally, const ReportSettings& s) {
  std::string out = "Usage of the help library: " + ShownText(s.LogName, 80 - 27, s.Utf8) + "\n";
  if (tally.Events() == 0) {
    out += "No events";
  } else {
    out += "From " + ShortStamp(tally.First()) + " to " + ShortStamp(tally.Last());
  }
  if (!s.Since.empty()) out += " (events since " + s.Since + ")";
  out += "\nCalls: " + Num(tally.Calls()) + ", by " + Num(static_cast<int64_t>(tally.Callers())) +
         " callers\n";
  TopicsSection(tally, s, &out);
  NeverOpenedSection(tally, s, &out);
  SearchesSection(tally, s, &out);
  EndsSection(tally, s, &out);
  ChartSection(tally, s, &out);
  if (tally.BadLines() > 0) {
    out += "\nLines that could not be read: " + Num(tally.BadLines()) + "\n";
    for (const std::string& where : tally.FirstBadLines()) {
      out += "  " + ShownText(where, 78, s.Utf8) + "\n";
    }
    if (tally.BadLines() > static_cast<int64_t>(kBadLinesNamed)) {
      out += "  and " + Num(tally.BadLines() - static_cast<int64_t>(kBadLinesNamed)) + " more\n";
    }
  }
  return out;
}
