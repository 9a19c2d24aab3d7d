// The door's command-line options: which take a value, how values are
// checked, and the usage text.
#include "app/host/options.h"

#include <cstddef>

#include "app/library/settings.h"
#include "kit/bbs/text_utils.h"
#include "platform/dos/calendar.h"
#include "platform/dos/env.h"
#include "platform/fossil/connect_address.h"

#ifndef TAVLIN_VERSION
// Stands in only when the build has not defined the macro, so a value given by the build is the
// one VersionText prints.
#define TAVLIN_VERSION "0.0.0"
#endif

// Starts at the defaults that mean "not given" (Node 0, SocketFd -1, empty strings). The functions
// below work on the Options passed to them and never touch this one directly.
Options CommandOptions;

namespace {

enum class Name {
  kDropFile, kNode, kSocket, kConnect, kCharset, kCheck, kStats, kSince, kHelp, kVersion
};

struct OptionRow {
  char short_name;  // 0: long form only
  const char* long_name;
  // Settles two things in ParseOptions: an attached value is refused when this is false, and the
  // following argument is consumed when it is true and no value is attached.
  bool takes_value;
  Name name;
};

// The single table both spellings are looked up in. A new row also needs an enumerator in Name, a
// case in Store and its lines in UsageText, which is not built from this table.
constexpr OptionRow kOptions[] = {
    {'d', "dropfile", true, Name::kDropFile}, {'n', "node", true, Name::kNode},
    {'s', "socket", true, Name::kSocket},     {'c', "connect", true, Name::kConnect},
    {0, "charset", true, Name::kCharset},     {0, "check", false, Name::kCheck},
    {0, "stats", false, Name::kStats},        {0, "since", true, Name::kSince},
    {'h', "help", false, Name::kHelp},        {'V', "version", false, Name::kVersion},
};

// Case counts: -V is the version, while -v matches no row and comes back as nullptr.
const OptionRow* FindShort(char c) {
  for (const OptionRow& row : kOptions)
    if (row.short_name == c) return &row;
  return nullptr;
}

// Only the whole name matches, with no abbreviations: "--drop" is unknown.
const OptionRow* FindLong(const std::string& name) {
  for (const OptionRow& row : kOptions)
    if (name == row.long_name) return &row;
  return nullptr;
}

// A whole decimal number within [low, high]; false otherwise.
bool ParseBounded(const std::string& text, int low, int high, int* value) {
  // Nine digits at most give 999999999, which fits a 32-bit int, so the sum below cannot overflow.
  // Leading zeros count towards the nine: "007" is 7, but ten characters are refused whatever
  // their value.
  if (text.empty() || text.size() > 9) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  // *value is written only on success, so a refused number leaves the caller's default in place.
  if (n < low || n > high) return false;
  *value = n;
  return true;
}

// A date written YYYY-MM-DD, month 1-12 and a day the month has.
bool IsDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // With every other position proved a digit, the std::stoi calls below cannot throw.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const int year = std::stoi(text.substr(0, 4));
  const int month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  // The month is tested before DaysInMonth is called, so "2024-13-01" fails without asking for the
  // length of month 13.
  return month >= 1 && month <= 12 && day >= 1 && day <= dos::DaysInMonth(year, month);
}

// Checks one value and puts it into its field. An option given twice keeps the later value, as
// each call overwrites the field. The shown text is the spelling the user typed, "-n" or "--node",
// so the error names what is on the command line.
bool Store(const OptionRow& row, const std::string& shown, const std::string& value,
           Options* options, std::string* error) {
  // Returns false so that a case can end in "check || bad()", which sets the error only when the
  // check fails.
  auto bad = [&] {
    *error = "bad value '" + value + "' for option '" + shown + "'";
    return false;
  };
  switch (row.name) {
    case Name::kDropFile:
      // "--dropfile=" gets here with an empty value. Stored, it would look like an option never
      // given, and the environment's drop file would quietly take its place.
      if (value.empty()) return bad();
      options->DropFile = value;
      return true;
    case Name::kNode:
      return ParseBounded(value, 1, 999, &options->Node) || bad();
    // Descriptor 0 is accepted, which is why "not given" is -1 here and not 0 as for the node.
    case Name::kSocket:
      return ParseBounded(value, 0, 999999999, &options->SocketFd) || bad();
    case Name::kConnect: {
      // Parsed only to test the form; the text itself is what is kept.
      fossil::ConnectAddress address;
      if (!fossil::ParseConnectAddress(value, &address)) return bad();
      options->Connect = value;
      return true;
    }
    case Name::kCharset: {
      // Stored in lower case, so "UTF8" is kept as "utf8"; "utf-8" with a hyphen is refused.
      const std::string lower = LowerText(value);
      if (lower != "cp437" && lower != "utf8" && lower != "auto") return bad();
      options->Charset = lower;
      return true;
    }
    case Name::kCheck:
      options->Check = true;
      return true;
    case Name::kStats:
      options->Stats = true;
      return true;
    case Name::kSince:
      if (!IsDate(value)) return bad();
      options->Since = value;
      return true;
    case Name::kHelp:
      options->Help = true;
      return true;
    case Name::kVersion:
      options->Version = true;
      return true;
  }
  return bad();
}

}  // namespace

// Walks the arguments once: each is an option, an option's value or something for *rest. Both
// outputs are cleared first, so this must run before TakeEnvironmentOptions, whose values it would
// wipe. On failure they may be partly filled.
bool ParseOptions(const std::vector<std::string>& args, Options* options,
                  std::vector<std::string>* rest, std::string* error) {
  *options = Options();
  rest->clear();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Tested before the long options, where "--" would be looked up as an option with an empty
    // name.
    if (arg == "--") {
      rest->insert(rest->end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    // An empty argument and a lone "-" are ordinary arguments; the length test also makes arg[1]
    // valid below.
    if (arg.size() < 2 || arg[0] != '-') {
      rest->push_back(arg);
      continue;
    }
    const OptionRow* row = nullptr;
    std::string shown, value;
    bool has_value = false;
    if (arg[1] == '-') {
      const size_t eq = arg.find('=');
      // For "--node=3" the '=' is at 6, so four characters from position 2 give "node". Only the
      // first '=' splits: "--dropfile=a=b" has the value "a=b".
      const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      row = FindLong(name);
      shown = "--" + name;
      if (!row) {
        *error = "unknown option '" + shown + "'";
        return false;
      }
      if (eq != std::string::npos) {
        if (!row->takes_value) {
          *error = "option '" + shown + "' takes no value";
          return false;
        }
        value = arg.substr(eq + 1);
        // Kept apart from the value's text, so "--dropfile=" counts as given but empty and does
        // not swallow the next argument.
        has_value = true;
      }
    } else {
      row = FindShort(arg[1]);
      shown = arg.substr(0, 2);
      if (!row) {
        *error = "unknown option '" + shown + "'";
        return false;
      }
      // "-n5" has the value "5". Short options cannot be bundled: "-hV" is refused, since -h takes
      // no value.
      if (arg.size() > 2) {
        if (!row->takes_value) {
          *error = "option '" + shown + "' takes no value";
          return false;
        }
        value = arg.substr(2);
        has_value = true;
      }
    }
    if (row->takes_value && !has_value) {
      if (i + 1 >= args.size()) {
        *error = "option '" + shown + "' needs a value";
        return false;
      }
      // Taken whatever it looks like, even with a leading '-': "-d --check" names a drop file
      // "--check". The increment keeps the loop from reading it again as an argument.
      value = args[++i];
    }
    if (!Store(*row, shown, value, options, error)) return false;
  }
  // Combinations are checked after the loop, so the order of the options does not matter.
  if (!options->Since.empty() && !options->Stats) {
    *error = "option '--since' goes with '--stats'";
    return false;
  }
  if (options->Stats && options->Check) {
    *error = "options '--check' and '--stats' are two tools at once";
    return false;
  }
  if (options->SocketFd >= 0 && !options->Connect.empty()) {
    *error = "options '--socket' and '--connect' name two transports at once";
    return false;
  }
  return true;
}

bool TakeEnvironmentOptions(Options* options, std::string* error) {
  const std::string drop_file = dos::GetEnv("VX_DROPFILE");
  const std::string bbsdev = dos::GetEnv("BBSDEV_DRP");
  // The command line comes first, then VX_DROPFILE. The BBSDEV flag is set only when the path
  // really came from that variable.
  if (options->DropFile.empty() && !drop_file.empty()) {
    options->DropFile = drop_file;
  } else if (options->DropFile.empty() && !bbsdev.empty()) {
    options->DropFile = bbsdev;
    options->DropFileIsBbsdev = true;
  }
  const std::string node = dos::GetEnv("VX_NODE");
  // With a node on the command line VX_NODE is not even checked, so a bad value there is an error
  // only when it would be used.
  if (options->Node == 0 && !node.empty()) {
    if (!ParseBounded(node, 1, 999, &options->Node)) {
      *error = "bad value '" + node + "' in VX_NODE";
      return false;
    }
  }
  // Parsed into a local, so a bad or empty SBBSNNUM leaves HostNode at 0 without an error.
  int host = 0;
  if (options->Node == 0 && !options->DropFile.empty() &&
      ParseBounded(dos::GetEnv("SBBSNNUM"), 1, 999, &host))
    options->HostNode = host;
  return true;
}

// Counts the environment's values only once TakeEnvironmentOptions has run. HostNode needs no
// test, being set only beside a drop file; a character set alone does not count.
bool NewStyleCall(const Options& options) {
  return !options.DropFile.empty() || options.Node != 0 || options.SocketFd >= 0 ||
         !options.Connect.empty();
}

int CallNode(const Options& options) {
  if (options.Node != 0) return options.Node;
  if (options.HostNode != 0) return options.HostNode;
  return 1;
}

std::string VersionText() {
  return std::string("tavlin ") + TAVLIN_VERSION + "\n";
}

// Picks by precedence alone and checks nothing: only the command line's value has been through
// Store.
std::string ChosenCharset(const std::string& option, const std::string& environment,
                          const std::string& configuration) {
  if (!option.empty()) return option;
  if (!environment.empty()) return environment;
  return configuration;
}

namespace {

// The settings TAVLIN.CFG may hold after line 11, from the door's own table.
std::string SettingsUsage() {
  std::string text = "Settings in TAVLIN.CFG after line 11 (lines \"Name = value\", any case):\n";
  for (size_t i = 0; i < kSettingCount; ++i) {
    const SettingRow& s = kSettings[i];
    std::string left = std::string("  ") + s.Name + " = " + SettingValuesText(s);
    // The meaning in the column of the options' texts, on a line of its own
    // after a long name.
    const size_t column = 23;
    // Text of 10 characters gets 13 spaces. At exactly 23 it already breaks the line, as no space
    // would be left before the meaning.
    left += left.size() < column ? std::string(column - left.size(), ' ')
                                 : "\n" + std::string(column, ' ');
    text += left + s.Meaning + "\n";
  }
  return text + "\n";
}

}  // namespace

// The settings are generated from their table, while the options, variables and exit codes are
// fixed text that must be kept in step by hand.
std::string UsageText() {
  return "Usage: tavlin [OPTION]... [CATALOGUE.DAT] [TOPIC] [DEBUG]\n"
         "       tavlin --check [CATALOGUE.DAT] [TOPIC]\n"
         "       tavlin --stats [--since=YYYY-MM-DD] [LOG]\n"
         "A help-file door: shows a BBS caller a menu of help topics and pages through\n"
         "them.\n"
         "\n"
         "Arguments (any case):\n"
         "  NAME.DAT            the catalogue to show instead of TAVLIN.DAT\n"
         "  TOPIC               a topic file to show before the menu\n"
         "  DEBUG               show the configuration on the local console first\n"
         "\n"
         "Options:\n"
         "  -d, --dropfile=PATH  drop file (BBSDEV.DRP, DOOR32.SYS, DOOR.SYS,\n"
         "                       DORINFOn.DEF, EXITINFO.BBS) or a directory to look\n"
         "                       in; replaces TAVLIN.CFG line 1\n"
         "  -n, --node=N         node number, 1-999\n"
         "  -s, --socket=N       the caller's connected socket on descriptor N (telnet)\n"
         "  -c, --connect=ADDR   connect back to PORT, HOST:PORT or [IPv6]:PORT\n"
         "      --charset=SET    caller's character set: cp437, utf8 or auto\n"
         "      --check          check the help library instead of taking a call: reads\n"
         "                       TAVLIN.CFG, every catalogue and topic file as the door\n"
         "                       would, reports each problem as FILE:LINE: message\n"
         "      --stats          report on the usage log (LOG, or the Log setting of\n"
         "                       TAVLIN.CFG): topics opened and never opened, searches\n"
         "                       that found nothing, how calls ended, calls a day\n"
         "      --since=DATE     with --stats: count events from DATE (YYYY-MM-DD) on\n"
         "  -h, --help           show this text and exit\n"
         "  -V, --version        show the version and exit\n"
         "\n"
         "Environment:\n"
         "  VX_DROPFILE, VX_NODE  as --dropfile and --node when those are not given\n"
         "  BBSDEV_DRP           the host's BBSDEV.DRP, when no drop file is named\n"
         "  SBBSNNUM             the node, when a drop file is named and no node given\n"
         "  VX_FOSSIL            the caller's line: stdio, socket:N, telnet:N, serial,\n"
         "                       tcp:ADDR (connect back); --socket, --connect come first\n"
         "  VX_LOCAL             the local console: tty, raw or none\n"
         "  VX_CHARSET           as --charset when that is not given\n"
         "  VX_DEBUG=ON          log the drop-file reading and the character set chosen\n"
         "                       to VX_Debug.Log\n"
         "\n"
         "Drop files: without options, DORINFO1.DEF and EXITINFO.BBS in TAVLIN.CFG line 1.\n"
         "A directory given (or line 1 with any option) is searched for the newest of, in\n"
         "this order for files written within 5 seconds of each other: BBSDEV.DRP,\n"
         "DORINFOn.DEF with EXITINFO.BBS, DOOR32.SYS, DOOR.SYS, DORINFOn.DEF alone (n:\n"
         "the node, in decimal; 10-15 also A-F, 10 also 0). Name the file itself where\n"
         "the host can (%f).\n"
         "\n" +
         SettingsUsage() +
         "Exit status, the call's outcome for the BBS:\n"
         "  0  the caller left; also a remote call with no line driver, a CTS Timeout\n"
         "     (the line took no output) and a configuration or data file error\n"
         "  1  carrier lost (hang-up, SIGHUP, SIGTERM, SIGINT)\n"
         "  2  time limit exceeded           3  no key for about five minutes\n"
         "  4  drop file not found           5  EXITINFO.BBS not found\n"
         "  6  a directory cannot be entered\n"
         "  other: the number of a run-time error, also written to PROG_ERR.LOG\n"
         "  64 a bad command line (nothing is read or written)\n"
         "  75 another door kept the node's drop-file directory for 10 seconds\n"
         "     (no file is written or converted)\n"
         "With --check: 0 no problems, 1 problems found, 2 the check could not run.\n"
         "With --stats: 0 reported, 1 the log is empty or missing, 2 it could not run.\n";
}
