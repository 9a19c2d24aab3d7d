// The library checker's walk: TAVLIN.CFG first, then every catalogue from
// the start one (each once), each topic under the names the viewer tries
// for ANSI callers and the name ShowFile tries for the others, and each file
// found, once however many entries name it.
#include "app/check/library_check.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "app/check/check_catalogue.h"
#include "app/check/check_config.h"
#include "app/check/check_report.h"
#include "app/check/check_topic_file.h"
#include "app/door/exit_report.h"
#include "app/door/viewer.h"
#include "app/host/options.h"
#include "app/host/parameters.h"
#include "app/library/config.h"
#include "app/library/library.h"
#include "app/library/library_charset.h"
#include "app/library/library_walk.h"
#include "kit/bbs/file_utils.h"
#include "kit/bbs/text_utils.h"
#include "kit/console/show_file.h"
#include "platform/dos/env.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace {

const char kCommandLine[] = "command line";

// The file a path text stands for on this host, as the files layer finds it
// (names matched case-blind): what problems name, so an editor opens it.
std::string HostName(const std::string& path) {
  std::string host;
  int error = 0;
  if (dos::ResolvePath(path, &host, &error) && !host.empty()) return host;
  return path;
}

// The name ShowFile tries (all upper case) as the configuration and the
// catalogue wrote it: what a sysop finds when nothing is on disk.
std::string AsWritten(const std::string& tried, const std::string& dir, const std::string& name) {
  std::string shown = tried;
  if (shown.compare(0, dir.size(), UpperText(dir)) == 0) shown.replace(0, dir.size(), dir);
  const size_t at = shown.rfind(UpperText(name));
  if (!name.empty() && at != std::string::npos && at >= dir.size()) {
    shown.replace(at, name.size(), name);
  }
  return shown;
}

std::string List(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += Quote(names[i]);
  }
  return text;
}

class LibraryChecker : public LibraryVisitor {
 public:
  explicit LibraryChecker(CheckReport* report) : report_(report) {}

  void OnCatalogue(const std::string& path, const CatalogueFile& file) override {
    ++report_->Catalogues;
    CheckCatalogueLines(HostName(path), file, report_);
  }

  void OnTopic(const std::string& catalogue_path, int line, const std::string& name,
               const std::string&) override {
    if (TrimRight(name).empty()) return;  // the line's own problem says so
    CheckTopic(HostName(catalogue_path), line, name);
  }

  void OnMissingCatalogue(const std::string& from_path, int line, const std::string& path,
                          int fault) override {
    const std::string what =
        fault == 2 ? std::string("not found")
                   : "cannot be read (" + ErrorDescription(static_cast<int16_t>(fault)) + ")";
    if (from_path.empty()) {
      report_->Add(HostName(path), 0,
                   "catalogue " + what + ": the door ends with run-time error " +
                       std::to_string(fault) + " before the menu");
    } else {
      report_->Add(HostName(from_path), line,
                   "sub-catalogue " + Quote(path) + " " + what +
                       ": the door ends with run-time error " + std::to_string(fault) +
                       " when a caller picks it");
    }
  }

  // A sub-catalogue entry back to a catalogue already taken (a "back to the
  // main topics" entry, or a loop) is how menus lead back: the door loads
  // it when it is picked, nothing more, so it is no problem.
  void OnRepeatedCatalogue(const std::string&, int, const std::string&, bool) override {}

  // One topic: where the entry is (file and line), and its name.
  void CheckTopic(const std::string& where, int line, const std::string& entry) {
    ++report_->Topics;
    const std::string name = TrimRight(entry);
    const std::vector<std::string> viewer_names = TopicFileNames(name);
    const std::string viewer_file = ResolveTopicFile(name);
    bool ansi_variant = false;
    const std::string plain_file =
        DisplayFileName(name, Config.TextPath.str(), false, &ansi_variant);

    const bool viewer_found = FileOpens(viewer_file);
    const bool plain_found = FileOpens(plain_file);
    const std::string plain_shown =
        plain_found ? HostName(plain_file) : AsWritten(plain_file, Config.TextPath.str(), name);
    const std::string topic = "no file for topic " + Quote(name);
    if (!viewer_found && !plain_found) {
      report_->Add(where, line,
                   topic + ": ANSI callers get \"DisplayFile Error! File not Found!\" (tried " +
                       List(viewer_names) +
                       "), callers without ANSI \"ShowFile Error: missing "
                       "file\" (tried " +
                       List({plain_shown}) + ")");
    } else if (!viewer_found) {
      report_->Add(where, line,
                   topic +
                       " for ANSI callers: they get \"DisplayFile Error! File not Found!\" "
                       "(tried " +
                       List(viewer_names) + ")");
    } else if (!plain_found) {
      report_->Add(where, line,
                   topic +
                       " for callers without ANSI: they get \"ShowFile Error: missing "
                       "file\" (tried " +
                       List({plain_shown}) + ")");
    }

    for (const std::string& tried : viewer_names) ReportUnreadable(tried);
    ReportUnreadable(plain_file);

    const std::string viewer_host = HostName(viewer_file);
    const std::string plain_host = HostName(plain_file);
    if (viewer_found && plain_found && viewer_host == plain_host) {
      CheckFile(viewer_host, {true, true});
      return;
    }
    if (viewer_found) CheckFile(viewer_host, {true, false});
    if (plain_found) CheckFile(plain_host, {false, true});
  }

 private:
  // A file that is there under a name the door tries but cannot be opened.
  void ReportUnreadable(const std::string& path) {
    if (FileOpens(path) || !(FileExists(path) || dos::IsDirectory(path))) return;
    const std::string host = HostName(path);
    if (!unreadable_.insert(host).second) return;
    if (dos::IsDirectory(path)) {
      report_->Add(host, 0, "is a directory, not a file: the door passes it over");
      return;
    }
    int fault = 5;
    try {
      dos::ReadWholeFile(path);
    } catch (const dos::RunTimeFault& f) {
      fault = f.number;
    }
    report_->Add(host, 0,
                 "cannot be read (" + ErrorDescription(static_cast<int16_t>(fault)) +
                     "): the door passes it over");
  }

  // Reads the file once for the readers it has not been checked for yet.
  void CheckFile(const std::string& host, TopicReaders readers) {
    TopicReaders& done = checked_[host];
    const bool first = !done.Viewer && !done.ShowFile;
    TopicReaders wanted{readers.Viewer && !done.Viewer, readers.ShowFile && !done.ShowFile};
    if (!wanted.Viewer && !wanted.ShowFile) return;
    done.Viewer = done.Viewer || wanted.Viewer;
    done.ShowFile = done.ShowFile || wanted.ShowFile;
    if (first) ++report_->Files;

    std::vector<uint8_t> data;
    try {
      data = dos::ReadWholeFile(host);
    } catch (const dos::RunTimeFault& f) {
      Add(host, 0,
          "cannot be read (" + ErrorDescription(static_cast<int16_t>(f.number)) +
              "): the door ends with run-time error " + std::to_string(f.number));
      return;
    }
    const std::string bytes(data.begin(), data.end());
    const LibraryEncoding setting = LibraryEncodingOf(Config);
    const TextCharset charset{setting, ReadsAsUtf8(setting, host)};
    for (const FileProblem& p : CheckTopicText(bytes, wanted, charset)) {
      Add(host, p.Line, p.Message);
    }
  }

  // A file's problem, once: a file checked for a second reader repeats the
  // problems both readers share.
  void Add(const std::string& file, int line, const std::string& message) {
    if (reported_.insert(file + '\n' + std::to_string(line) + '\n' + message).second) {
      report_->Add(file, line, message);
    }
  }

  CheckReport* report_;
  std::map<std::string, TopicReaders> checked_;
  std::set<std::string> unreadable_;
  std::set<std::string> reported_;
};

// Takes the door's arguments as the door does; false, with *error set, for
// a second catalogue or a second topic, which the door would take in place
// of the first without a word while the check could look at one only.
bool TakeArguments(const std::vector<std::string>& args, Text<8>* catalogue, Text<80>* topic,
                   std::string* error) {
  std::string catalogue_arg, topic_arg;
  for (const std::string& arg : args) {
    Text<8> as_catalogue;
    Text<80> as_topic;
    if (TakeParameter(arg, &as_catalogue, &as_topic)) continue;  // DEBUG
    const bool names_catalogue = as_topic.empty() && !arg.empty();
    std::string& seen = names_catalogue ? catalogue_arg : topic_arg;
    if (!seen.empty()) {
      *error = std::string(names_catalogue ? "two catalogues" : "two topics") + " named, " +
               Quote(seen) + " and " + Quote(arg) + ": check one at a time";
      return false;
    }
    seen = arg;
    TakeParameter(arg, catalogue, topic);
  }
  return true;
}

int Check(const std::vector<std::string>& args, std::string* out, std::string* error) {
  Text<8> catalogue;
  Text<80> start_topic;
  if (!TakeArguments(args, &catalogue, &start_topic, error)) return kCheckCouldNotRun;

  CheckReport report;
  auto config = std::make_unique<ConfigurationFile>();
  ReadConfigurationFile(kConfigFileName, true, config.get());
  // A drop file named on the command line or in the environment takes the
  // place of line 1.
  const bool drop_file_named = !CommandOptions.DropFile.empty() ||
                               !dos::GetEnv("VX_DROPFILE").empty() ||
                               !dos::GetEnv("BBSDEV_DRP").empty();
  if (CheckConfiguration(*config, drop_file_named, &report)) {
    Config = config->Values;
    LibraryChecker checker(&report);
    if (!start_topic.empty()) checker.CheckTopic(kCommandLine, 0, start_topic.str());
    WalkLibrary(catalogue.str(), checker);
  }
  for (const CheckProblem& p : report.InFileOrder()) *out += ProblemLine(p) + "\n";
  *out += SummaryLine(report) + "\n";
  return report.Problems().empty() ? kCheckClean : kCheckProblems;
}

}  // namespace

int RunLibraryCheck(const std::vector<std::string>& args, std::string* out, std::string* error) {
  out->clear();
  try {
    return Check(args, out, error);
  } catch (const dos::RunTimeFault& f) {
    *error = "run-time error " + std::to_string(f.number) + ", " +
             ErrorDescription(static_cast<int16_t>(f.number));
  } catch (const dos::HaltRequest& h) {
    *error = "exit code " + std::to_string(h.code);
  } catch (const std::exception& e) {
    *error = e.what();
  }
  return kCheckCouldNotRun;
}
