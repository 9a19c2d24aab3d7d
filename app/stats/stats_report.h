// The report of `tavlin --stats`, 80 columns wide: the period and the calls,
// topics by times opened with a bar and the median time spent, the topics
// of the library no call opened, the searches that found nothing, how calls
// ended, calls a day for the last 30 days, and the lines that could not be
// read. Every text from the log is shown harmlessly: control characters
// (and, outside a UTF-8 locale, anything but ASCII) become '?'.
#pragma once

#include <string>
#include <vector>

#include "app/stats/usage_tally.h"

struct LibraryTopic {
  std::string Name;         // UTF-8
  std::string Description;  // UTF-8
};

struct ReportSettings {
  bool Utf8 = false;    // block characters for the bars and the chart; '#' otherwise
  std::string LogName;  // as the sysop named it
  std::string Since;    // --since, or empty
  // The library's topics, each once, in the order the walk met them; not
  // walked when there was no library to walk (why says so).
  bool LibraryWalked = false;
  std::string WhyNotWalked;
  std::vector<LibraryTopic> Library;
};

std::string UsageReport(const UsageTally& tally, const ReportSettings& settings);

// A text from the log as the report shows it: at most `width` characters
// (code points), control characters as '?', and outside UTF-8 every
// character beyond ASCII as '?'. Invalid UTF-8 bytes show as '?' each.
std::string ShownText(const std::string& text, size_t width, bool utf8);
// The number of characters ShownText gives for a text (at most width).
size_t ShownWidth(const std::string& text, size_t width, bool utf8);
