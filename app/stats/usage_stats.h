// tavlin --stats [LOG]: the usage report, a sysop tool beside --check. It
// runs before any of the door's start-up, needs no caller, drop file or
// local display, writes no file, and reads the log as a stream, one line at
// a time. Without LOG it reads the log TAVLIN.CFG's Log setting names (in
// the current directory, like the door); the library it walks for the
// topics no call opened is the one that TAVLIN.CFG names.
#pragma once

#include <string>
#include <vector>

// Exit statuses, as --check has them.
constexpr int kStatsReported = 0;
constexpr int kStatsNoEvents = 1;  // the log is empty or missing
constexpr int kStatsCouldNotRun = 2;

// Reports on the log args names (at most one; none: the Log setting),
// counting only events on `since` (YYYY-MM-DD, local to the log's stamps) or
// later when it is given. The report goes to *out, what kept the report from
// running (or why there was nothing to report) to *error. Returns a status
// above.
int RunUsageStats(const std::vector<std::string>& args, const std::string& since, std::string* out,
                  std::string* error);

