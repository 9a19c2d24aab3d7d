// The usage log's events and the writing of them: one line each, built in
// the log's line format and handed to the append-only file in one write.
#include "app/log/usage_log.h"

#include <memory>

#include "app/door/usage_events.h"
#include "app/log/log_line.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/debug_log.h"
#include "kit/terminal/output.h"
#include "platform/dos/append_file.h"
#include "platform/dos/clock.h"
#include "platform/dos/env.h"
#include "platform/dos/paths.h"

namespace {

// Turns the events of one call into log lines and appends them to the configured file.
// StartUsageLog makes the one UsageLog and points the global Usage at it, which is how the door's
// events arrive; the start and end of the call come through LogCallStart and LogCallEnd instead.
// The event methods build on Line(), which puts in the time, node and call, and pass the result to
// Write(). The first fault sets failed_, and from then on Write() drops what it is given.
const char* FromWord(TopicFrom from) {
  switch (from) {
    case TopicFrom::kMenu:
      return "menu";
    case TopicFrom::kSearch:
      return "search";
    case TopicFrom::kCommandLine:
      break;
  }
  return "command-line";
}

// A catalogue as the log names it: "TAVLIN" for the main one, the name
// without directory and ".DAT" for one given as a file.
std::string CatalogueWord(const std::string& catalogue) {
  std::string name = catalogue;
  // A colon separates too, so C:games.dat and C:\DOORS\games.dat both become GAMES.
  const size_t slash = name.find_last_of("/\\:");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  name = UpperText(TrimRight(name));
  return name.empty() ? std::string("TAVLIN") : name;
}

// The DORINFO files differ in their number, so DORINFO1.DEF and DORINFO2.DEF are both logged as
// DORINFO. Other names keep their extension, and an empty path gives "none".
std::string DropFormat(const std::string& path) {
  std::string base = path;
  const size_t slash = base.find_last_of("/\\");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  base = UpperText(base);
  if (base.compare(0, 7, "DORINFO") == 0) return "DORINFO";
  return base.empty() ? std::string("none") : base;
}

// A node text that does not parse as a number is logged as node 0.
int NodeNumber() {
  int32_t node = 0;
  return ParseInteger(Door.NodeNumber.str(), &node) ? node : 0;
}

class UsageLog : public UsageEvents {
 public:
  // Copies what it needs, so config need not outlive the log. The process id ties the lines of
  // this call together, and the monotonic clock keeps the call's length free of changes to the
  // wall clock.
  explicit UsageLog(const Configuration& config)
      : path_(config.LogPath),
        names_(config.LogNames),
        call_(std::to_string(dos::ProcessId())),
        started_ms_(dos::CurrentClock().MonotonicMs()) {}

  void TopicOpened(const TopicOpening& topic) override {
    Write(Line(kEventTopicOpen)
              .Text("catalogue", Catalogue(topic))
              .Number("entry", topic.Entry)
              .Text("topic", TrimRight(topic.Name))
              .Text("description", TrimRight(topic.Description))
              .Text("from", FromWord(topic.From)));
  }

  void TopicLeft(const TopicOpening& topic, const TopicStay& stay) override {
    LogLineWriter line = Line(kEventTopicLeft);
    // Half a second is added before the division, so a stay of 1499 ms is logged as 1 second and
    // one of 1500 ms as 2.
    line.Text("catalogue", Catalogue(topic))
        .Number("entry", topic.Entry)
        .Text("topic", TrimRight(topic.Name))
        .Number("seconds", (stay.Milliseconds + 500) / 1000);
    // A negative LineCount means there are no line figures, and both fields are left out.
    if (stay.LineCount >= 0) {
      line.Number("furthest", stay.FurthestLine).Number("lines", stay.LineCount);
    }
    Write(line);
  }

  void CatalogueEntered(const std::string& catalogue, const std::string& from, int entry) override {
    Write(Line(kEventCatalogue)
              .Text("catalogue", CatalogueWord(catalogue))
              .Text("parent", CatalogueWord(from))
              .Number("entry", entry));
  }

  void Searched(const std::string& words, int found) override {
    Write(Line(kEventSearch).Text("words", words).Number("found", found));
  }

  // Takes the caller's details from Door, which must be filled in before this is called.
  void CallStarted(const std::string& line_kind, const std::string& charset) {
    Write(Line(kEventCallStart)
              .Text("caller", LoggedCaller(Door.UserName.str(), Door.UserRecord, names_))
              .Text("dropfile", DropFormat(Door.DropFilePath))
              .Text("line", line_kind)
              .Text("charset", charset)
              .Number("rows", Door.ScreenLength)
              .Number("minutes", Door.TimeLeft));
  }

  void CallEnded(int code, int status, bool run_time_error, bool caller_left) {
    // Both lengths come from this one reading but are rounded separately: 90000 ms gives 2 minutes
    // and 90 seconds.
    const int64_t ms = dos::CurrentClock().MonotonicMs() - started_ms_;
    Write(Line(kEventCallEnd)
              .Number("code", code)
              .Number("status", status)
              .Text("reason", EndReason(code, run_time_error, caller_left))
              .Number("minutes", (ms + 30000) / 60000)
              .Number("seconds", (ms + 500) / 1000));
  }

 private:
  // The clock and the node are read afresh for each line, while call_ stays the same throughout
  // the call.
  LogLineWriter Line(const char* event) const {
    dos::Clock& clock = dos::CurrentClock();
    const dos::Date date = clock.Today();
    const dos::TimeOfDay time = clock.Time();
    return LogLineWriter(IsoStamp(date.year, date.month, date.day, time.hour, time.minute,
                                  time.second, clock.UtcOffsetMinutes()),
                         NodeNumber(), call_, event);
  }

  // For a topic opened from the command line the field is still written, with an empty text.
  static std::string Catalogue(const TopicOpening& topic) {
    return topic.From == TopicFrom::kCommandLine ? std::string() : CatalogueWord(topic.Catalogue);
  }

  // Opens the file when the first line of the call is written; after a
  // fault nothing more is tried in this call.
  void Write(const LogLineWriter& line) {
    if (failed_) return;
    std::string why;
    // A path that cannot be mapped or opened counts as a fault just as a failed write does: the
    // line is lost and the log is given up.
    if (!file_.IsOpen()) {
      std::string host;
      int error = 0;
      if (!dos::ResolvePath(path_, &host, &error)) {
        return Fail("the path cannot be mapped (no VX_DRIVE_ for its drive)");
      }
      if (!file_.Open(host, &why)) return Fail(why);
    }
    if (!file_.Write(line.Line(), &why)) Fail(why);
  }

  // Noted once; a note that cannot be written is given up quietly.
  void Fail(const std::string& why) {
    // Set before the notes are tried, so the log is off whatever they do. They have separate try
    // blocks, so that a throw from the first does not keep the second from being tried.
    failed_ = true;
    file_.Close();
    const std::string note = "Usage log " + path_ + ": " + why + " (nothing more is logged)";
    try {
      DebugLog(note);
    } catch (...) {
    }
    try {
      CopyToStandardErrorWhereUnseen(note);
    } catch (...) {
    }
  }

  const std::string path_;
  const bool names_;
  const std::string call_;
  const int64_t started_ms_;
  dos::AppendFile file_;
  bool failed_ = false;
};

// Owns the log; a null pointer means logging is off. The reference lets callers fill or reset it.
std::unique_ptr<UsageLog>& TheLog() {
  static std::unique_ptr<UsageLog> log;
  return log;
}

}  // namespace

void StartUsageLog(const Configuration& config) {
  // An earlier log is ended first, so an empty LogPath leaves logging off and Usage null.
  StopUsageLog();
  if (config.LogPath.empty()) return;
  TheLog() = std::make_unique<UsageLog>(config);
  Usage = TheLog().get();
}

bool UsageLogOn() {
  return TheLog() != nullptr;
}

void StopUsageLog() {
  // Usage is a plain pointer to the object TheLog() owns, so it is cleared before that object is
  // destroyed.
  Usage = nullptr;
  TheLog().reset();
}

void LogCallStart(const std::string& line_kind, const std::string& charset) {
  if (TheLog()) TheLog()->CallStarted(line_kind, charset);
}

void LogCallEnd(int code, int status, bool run_time_error, bool caller_left) {
  if (!TheLog()) return;
  try {
    TheLog()->CallEnded(code, status, run_time_error, caller_left);
  } catch (...) {
    // Out of memory building the line: the call's own exit goes on.
  }
}

std::string LoggedCaller(const std::string& name, const std::string& record, bool names) {
  if (names) return name;
  if (!record.empty()) return "#" + record;
  // FNV-1a over the name in upper case, blanks at its ends left out.
  uint64_t hash = 14695981039346656037ull;
  // Case and outer blanks are removed first, so "Sysop" and " SYSOP " hash alike. The cast below
  // keeps a negative char from setting the upper bits of the hash.
  for (const char c : UpperText(TrimLeft(TrimRight(name)))) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 1099511628211ull;
  }
  static const char kHex[] = "0123456789abcdef";
  std::string text = "h:";
  // Takes the low 48 of the 64 bits, highest digit first: shifts 44, 40 and so on down to 0 make
  // 12 digits.
  for (int shift = 44; shift >= 0; shift -= 4) text += kHex[(hash >> shift) & 0xF];
  return text;
}

// A run-time error outranks the code. Otherwise 0 depends on caller_left, 3 gives "inactivity"
// from the table, whose order must match the codes, and 9 gives "exit 9".
std::string EndReason(int code, bool run_time_error, bool caller_left) {
  if (run_time_error) return "run-time error";
  static const char* const kReasons[] = {"normal",          "carrier lost", "time limit",
                                         "inactivity",      "no dropfile",  "no exitinfo",
                                         "directory error", "cts timeout",  "config error"};
  if (code == 0) return caller_left ? "left" : "normal";
  if (code >= 1 && code <= 8) return kReasons[code];
  return "exit " + std::to_string(code);
}
