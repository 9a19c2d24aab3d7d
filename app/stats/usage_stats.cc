// The --stats run: the log named, read as a stream into the tally, the
// library walked for its topics, the report laid out.
#include "app/stats/usage_stats.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "app/library/config.h"
#include "app/library/library.h"
#include "app/library/library_walk.h"
#include "app/stats/stats_report.h"
#include "app/stats/usage_tally.h"
#include "kit/bbs/text_utils.h"
#include "platform/dos/exit.h"
#include "platform/dos/paths.h"
#include "platform/pc/cp437.h"
#include "platform/pc/standard_error_text.h"

namespace {

constexpr size_t kChunk = 1 << 16;
// A line longer than this is no line the door writes: it is counted as
// unreadable and skipped without being held.
constexpr size_t kLongestLine = 1 << 16;

// Turns library text into UTF-8, the encoding of the report's topic names. Bytes below 0x80 are
// copied as they are; the others go through the code page table and may become several bytes.
std::string Utf8Of(const std::string& cp437) {
  std::string out;
  for (const char c : cp437) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += pc::Cp437ToUtf8(b);
    }
  }
  return out;
}

// Gathers the topics the library walk meets into a list it does not own, which must outlive it.
class TopicCollector : public LibraryVisitor {
 public:
  explicit TopicCollector(std::vector<LibraryTopic>* topics) : topics_(topics) {}
  void OnTopic(const std::string&, int, const std::string& name,
               const std::string& description) override {
    const std::string trimmed = TrimRight(name);
    if (trimmed.empty()) return;
    const std::string utf8 = Utf8Of(trimmed);
    // A topic listed in several places is kept once, with the name and description met first. The
    // key is the tally's own, taken after the conversion to UTF-8, so the report can look the
    // topic up under it.
    if (!seen_.insert(UsageTally::Key(utf8)).second) return;
    topics_->push_back({utf8, Utf8Of(TrimRight(description))});
  }

 private:
  std::vector<LibraryTopic>* topics_;
  std::set<std::string> seen_;
};

// Reads the log at a host path into the tally. False with *error set when
// it cannot be read; *missing when it is not there at all.
bool ReadLog(const std::string& host, const std::string& shown, UsageTally* tally, bool* missing,
             std::string* error) {
  std::FILE* file = std::fopen(host.c_str(), "rb");
  if (file == nullptr) {
    *missing = errno == ENOENT;
    *error = shown + ": " + std::strerror(errno);
    return false;
  }
  // Closes the file on each way out from here, including the return after a read error and an
  // exception.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  std::vector<char> chunk(kChunk);
  std::string line;
  bool too_long = false;
  int64_t number = 0;
  // Ends the current line: numbers it, hands it to the tally with its place as "log:number", and
  // resets the state for the next. Overlong lines are numbered too, so later places still match
  // the file.
  auto finish = [&] {
    ++number;
    const std::string where = shown + ":" + std::to_string(number);
    if (too_long) {
      tally->AddLine("\x01", where);  // counted as a line that cannot be read
    } else {
      tally->AddLine(line, where);
    }
    line.clear();
    too_long = false;
  };
  for (;;) {
    const size_t n = std::fread(chunk.data(), 1, chunk.size(), file);
    if (n == 0) {
      if (std::ferror(file)) {
        *error = shown + ": " + std::strerror(errno);
        return false;
      }
      break;
    }
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
      // Line ends are searched for in the chunk, and a line running over its end waits in line for
      // the rest. Bytes from start on are those not yet taken.
      if (chunk[i] != '\n') continue;
      if (!too_long) line.append(chunk.data() + start, i - start);
      if (line.size() > kLongestLine) too_long = true;
      finish();
      start = i + 1;
    }
    if (!too_long) line.append(chunk.data() + start, n - start);
    // Dropping the text here bounds the memory used: at most kLongestLine bytes are carried into
    // the next chunk. With too_long set, the rest of the line is skipped up to its '\n'.
    if (line.size() > kLongestLine) {
      too_long = true;
      line.clear();
    }
  }
  // A last line without '\n' still counts. An overlong one has had its text cleared, so too_long
  // has to be tested as well.
  if (!line.empty() || too_long) finish();
  return true;
}

int Stats(const std::vector<std::string>& args, const std::string& since, std::string* out,
          std::string* error) {
  if (args.size() > 1) {
    *error = "one log at a time (" + std::to_string(args.size()) + " named)";
    return kStatsCouldNotRun;
  }
  auto config = std::make_unique<ConfigurationFile>();
  const bool config_read = ReadConfigurationFile("TAVLIN.CFG", false, config.get());
  // A log named in the arguments wins over the setting, so the report can run without TAVLIN.CFG;
  // it then says the library was not walked.
  const std::string log = args.empty() ? config->Values.LogPath : args[0];
  if (log.empty()) {
    *error = config_read ? "TAVLIN.CFG names no Log: give the log, tavlin --stats LOG"
                         : "no TAVLIN.CFG here: give the log, tavlin --stats LOG";
    return kStatsCouldNotRun;
  }
  std::string host;
  int fault = 0;
  if (!dos::ResolvePath(log, &host, &fault)) {
    *error = log + ": the path cannot be mapped (no VX_DRIVE_ for its drive)";
    return kStatsCouldNotRun;
  }

  UsageTally tally(since);
  bool missing = false;
  if (!ReadLog(host, log, &tally, &missing, error)) {
    // A log that is not there counts as having no events; one that exists but cannot be opened or
    // read is a failure.
    return missing ? kStatsNoEvents : kStatsCouldNotRun;
  }

  ReportSettings settings;
  settings.Utf8 = pc::LocaleIsUtf8();
  settings.LogName = log;
  settings.Since = since;
  if (!config_read) {
    settings.WhyNotWalked = "no TAVLIN.CFG here to find the library";
  } else if (!config->Complete()) {
    settings.WhyNotWalked = "TAVLIN.CFG names no catalogue directory";
  } else {
    // The walk and CatalogueFilePath are handed no configuration, so the global Config has to hold
    // these values before either is called.
    Config = config->Values;
    TopicCollector collector(&settings.Library);
    if (WalkLibrary("", collector)) {
      settings.LibraryWalked = true;
    } else {
      settings.WhyNotWalked = "the catalogue " + CatalogueFilePath("") + " cannot be read";
    }
  }
  *out = UsageReport(tally, settings);
  // The report is already in *out at this point, so a log without events gives both a report and a
  // message, and its own status.
  if (tally.Events() == 0) {
    *error = log + ": no events" + (since.empty() ? std::string() : " since " + since);
    return kStatsNoEvents;
  }
  return kStatsReported;
}

}  // namespace

// Faults and halt requests thrown further down are turned into a message and kStatsCouldNotRun
// here, so the caller deals with a status alone. *out is emptied first, so a run that fails early
// leaves no old text in it.
int RunUsageStats(const std::vector<std::string>& args, const std::string& since, std::string* out,
                  std::string* error) {
  out->clear();
  try {
    return Stats(args, since, out, error);
  } catch (const dos::RunTimeFault& f) {
    *error = "run-time error " + std::to_string(f.number);
  } catch (const dos::HaltRequest& h) {
    *error = "exit code " + std::to_string(h.code);
  } catch (const std::exception& e) {
    *error = e.what();
  }
  return kStatsCouldNotRun;
}
