// Checks of TAVLIN.CFG: its lines 1-3 (directories), its six numbers, and
// the settings after them, each reported at the line it is on.
#include "app/check/check_config.h"

#include <string>
#include <vector>

#include "app/check/check_topic_file.h"
#include "app/door/exit_report.h"
#include "app/library/library_charset.h"
#include "app/library/settings.h"
#include "kit/bbs/file_utils.h"
#include "kit/bbs/text_utils.h"
#include "platform/dos/append_file.h"
#include "platform/dos/env.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

const char kConfigFileName[] = "TAVLIN.CFG";

namespace {

constexpr int kBadNumericFormat = 106;

// What each of the six numbers is for, in a message.
const char* const kNumberNames[kConfigNumbers] = {
    "the slowest speed that scrolls line by line", "the colour of topic descriptions",
    "the colour of numbers and prompts",           "the colour of topic text",
    "the colour of the dashes under the header",   "the colour of the menu header",
};

void Problem(CheckReport* report, int line, const std::string& message) {
  report->Add(kConfigFileName, line, message);
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool EndsInSeparator(const std::string& path) {
  return !path.empty() && IsDirSeparator(path.back());
}

// "directory 'X' not found", and why when X is on a DOS drive no directory
// stands for.
std::string NotFound(const std::string& dir) {
  std::string message = "directory " + Quote(dir) + " not found";
  if (dir.size() >= 2 && dir[1] == ':' && IsLetter(dir[0])) {
    const std::string variable = std::string("VX_DRIVE_") + UpperChar(dir[0]);
    if (dos::GetEnv(variable).empty()) {
      message += " (drive " + dir.substr(0, 2) + " stands for no directory: set " + variable + ")";
    }
  }
  return message;
}

// The directory part of a prefix: up to its last separator ("" for none).
std::string DirectoryPart(const std::string& path) {
  size_t cut = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsDirSeparator(path[i]) || (i == 1 && path[i] == ':')) cut = i + 1;
  }
  return path.substr(0, cut);
}

// Lines 2 and 3: a prefix the door puts a name right after.
void CheckPrefix(CheckReport* report, int line, const std::string& path, const char* what,
                 const std::string& example) {
  if (!EndsInSeparator(path)) {
    Problem(report, line,
            Quote(path) + " does not end in a separator: the door looks for " + what + " as " +
                Quote(path + example));
  }
  const std::string dir = EndsInSeparator(path) ? path : DirectoryPart(path);
  if (!dir.empty() && !dos::IsDirectory(dir) && !dos::IsDirectory(path)) {
    Problem(report, line, NotFound(dir));
  }
}

void CheckPaths(const ConfigurationFile& file, bool drop_file_named, CheckReport* report) {
  const Configuration& c = file.Values;
  const std::string dorinfo = c.DorinfoPath.str();
  // An empty line 1 is the root directory, which is there.
  if (!drop_file_named && !dorinfo.empty() && !dos::IsDirectory(dorinfo)) {
    Problem(report, 1,
            NotFound(dorinfo) + ": the door ends with exit code 6 before it reads the drop files");
  }
  if (c.CataloguePath.empty()) {
    Problem(report, 2,
            "empty: the door needs the catalogue directory here and ends with exit code 8");
  } else {
    CheckPrefix(report, 2, c.CataloguePath.str(), "catalogues", "TAVLIN.DAT");
  }
  if (c.TextPath.empty()) {
    Problem(report, 3, "empty: the door needs the topic directory here and ends with exit code 8");
  } else {
    CheckPrefix(report, 3, c.TextPath.str(), "topics", "WELCOME.ANS");
    if (c.TextPath.str().find('.') != std::string::npos) {
      Problem(report, 3,
              Quote(c.TextPath.str()) +
                  " holds a dot: ShowFile then adds no .ASC to a topic "
                  "name, so callers without ANSI do not find the topics");
    }
  }
}

// An absolute host path with each "NAME/.." taken out, as a sysop reads it.
std::string WithoutDotDot(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

// Where the sample library is: beside an installed door in
// PREFIX/share/doc/tavlin/examples, beside a door built in a source tree in
// its examples/; "" when neither is there.
std::string SampleLibrary() {
  const std::string program = dos::ProgramPath();
  const size_t slash = program.rfind('/');
  if (slash == std::string::npos) return std::string();
  const std::string bin = program.substr(0, slash);
  for (const char* relative : {"/../share/doc/tavlin/examples", "/../examples"}) {
    const std::string dir = bin + relative;
    if (FileExists(dir + "/TAVLIN.CFG")) return WithoutDotDot(dir);
  }
  return std::string();
}

// A missing TAVLIN.CFG: where the door looked, and where to start from.
std::string NotFoundHere() {
  std::string here;
  if (!dos::GetCurrentDir(&here)) here = "the current directory";
  std::string message = "not found in " + here +
                        " (the door reads it from the directory it is "
                        "started in)";
  const std::string sample = SampleLibrary();
  message += sample.empty() ? std::string(
                                  "; the sample library is installed with the door in "
                                  "PREFIX/share/doc/tavlin/examples")
                            : "; a sample library to start from is in " + sample;
  return message;
}

// The numbers run short because a line is missing: every number from the
// first bad one is a word of the text after them (the notes), so the door
// took note lines for numbers. False when the file goes on as numbers.
bool NumberLineMissing(const ConfigurationFile& file) {
  const int first = file.BadNumber;
  if (first < 0) return false;
  const std::string& token = file.Numbers[first].Token;
  const char c = token.empty() ? '\0' : token[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  for (int i = first + 1; i < kConfigNumbers; ++i) {
    if (!file.Numbers[i].Bad) return false;
  }
  return true;
}

void CheckNumbers(const ConfigurationFile& file, CheckReport* report) {
  if (NumberLineMissing(file)) {
    const int first = file.BadNumber;
    const ConfigurationFile::Number& n = file.Numbers[first];
    const std::string found = first == 0 ? std::string("no number comes")
                                         : "only " + std::to_string(first) +
                                               (first == 1 ? " number comes" : " numbers come");
    Problem(report, n.Line,
            "a number line is missing: lines 6-11 hold six numbers, but " + found +
                " before this line, so the door reads " + Quote(n.Token) + " as " +
                kNumberNames[first] + " and the sixth number from line " +
                std::to_string(file.Numbers[kConfigNumbers - 1].Line) +
                ": it ends with run-time error 106, " + ErrorDescription(kBadNumericFormat));
    return;
  }
  for (int i = 0; i < kConfigNumbers; ++i) {
    const ConfigurationFile::Number& n = file.Numbers[i];
    if (n.Bad) {
      Problem(report, n.Line,
              Quote(n.Token) + " is not a number (" + kNumberNames[i] +
                  "): the door ends with run-time error 106, " +
                  ErrorDescription(kBadNumericFormat));
      continue;
    }
    if (n.Line == 0) {
      if (file.BadNumber >= 0) return;  // the door has ended at the bad number
      Problem(report, 0,
              std::string("the file ends before its number for ") + kNumberNames[i] +
                  ": it and the numbers after it read as 0 (a colour 0 is black on black)");
      return;
    }
    if (i == 0) {
      if (n.Value < 0 || n.Value > 0xFFFF) {
        Problem(report, n.Line,
                "speed " + n.Token + " does not fit in 16 bits: the door reads it as " +
                    std::to_string(n.Value & 0xFFFF));
      }
    } else if (n.Value < 0 || n.Value > 15) {
      Problem(report, n.Line, "colour " + n.Token + " is outside 0-15 (" + kNumberNames[i] + ")");
    } else if (n.Value == 0) {
      Problem(report, n.Line,
              std::string("colour 0 is black on the black background: ") + kNumberNames[i] +
                  " cannot be seen");
    }
  }
}

// The usage log must be a file the door can append to (or create): the
// door would otherwise log nothing, and say so only once a call is on.
void CheckLogPath(const std::string& path, int line, CheckReport* report) {
  std::string host;
  int error = 0;
  std::string why;
  if (!dos::ResolvePath(path, &host, &error)) {
    why = "its drive is not mapped (set VX_DRIVE_" + path.substr(0, 1) + ")";
  } else {
    why = dos::AppendProblem(host);
  }
  if (why.empty()) return;
  Problem(report, line,
          "usage log " + Quote(path) + " cannot be written: " + why +
              " (the door takes calls but logs nothing)");
}

// After the sixth number: a `Name = value` line whose name is a setting
// spelt wrong, or a setting with a value it does not take. Every other line
// is a note and is left alone.
void CheckSettings(const ConfigurationFile& file, CheckReport* report) {
  int log_line = 0;  // the Log line that counts: the last one
  for (size_t i = 0; i < file.Notes.size(); ++i) {
    const int line = file.NotesFirstLine + static_cast<int>(i);
    std::string name, value;
    if (!SplitSettingLine(file.Notes[i], &name, &value)) continue;
    if (const SettingRow* row = FindSetting(name)) {
      if (SettingTakes(*row, value) && std::string(row->Name) == "Log") log_line = line;
      if (!SettingTakes(*row, value)) {
        Problem(report, line,
                Quote(value) + " is not a value of " + row->Name + ", which takes " +
                    SettingValuesText(*row));
      }
    } else if (const SettingRow* meant = MisspeltSetting(name)) {
      Problem(report, line,
              Quote(name) + " is no setting: did you mean " + Quote(meant->Name) +
                  "? (the door reads this line as a note)");
    }
  }
  if (log_line > 0) CheckLogPath(file.Values.LogPath, log_line, report);
}

// Line 4, the menu header, reaches the caller's screen in the library's
// character set as a description does: read as the door read it. Three empty
// lines in front put its problems on line 4.
void CheckMenuHeader(const ConfigurationFile& file, CheckReport* report) {
  const TextCharset charset{LibraryEncodingOf(file.Values), file.ReadAsUtf8};
  for (const FileProblem& p : CharsetProblems("\n\n\n" + file.MenuHeaderBytes, charset)) {
    Problem(report, p.Line, p.Message);
  }
}

}  // namespace

bool CheckConfiguration(const ConfigurationFile& file, bool drop_file_named, CheckReport* report) {
  if (!file.Opened) {
    const int n = file.Fault.number;
    Problem(report, 0,
            (n == 2 ? NotFoundHere()
                    : "cannot be read (" + ErrorDescription(static_cast<int16_t>(n)) + ")") +
                ": the door ends with run-time error " + std::to_string(n));
    return false;
  }
  if (!file.Read && file.BadNumber < 0) {
    const int n = file.Fault.number;
    Problem(report, 0,
            "cannot be read (" + ErrorDescription(static_cast<int16_t>(n)) +
                "): the door ends with run-time error " + std::to_string(n));
    return false;
  }
  CheckPaths(file, drop_file_named, report);
  if (file.Read) CheckMenuHeader(file, report);
  CheckNumbers(file, report);
  CheckSettings(file, report);
  return file.Complete();
}
