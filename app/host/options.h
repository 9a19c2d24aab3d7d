// The door's command-line options (GNU style), taken off the command line
// before anything else runs. Every argument that does not start with '-' is
// left for ParseParameters exactly as it was given.
#pragma once

#include <string>
#include <vector>

struct Options {
  std::string DropFile;    // -d, --dropfile: a drop file or a directory to look in
  int Node = 0;            // -n, --node: 1..999; 0 when not given
  int SocketFd = -1;       // -s, --socket: the caller's socket; -1 when not given
  std::string Connect;     // -c, --connect: PORT, HOST:PORT or [IPv6]:PORT
  std::string Charset;     // --charset: "cp437", "utf8" or "auto"; empty when not given
  bool Check = false;      // --check: check the help library instead of taking a call
  bool Stats = false;      // --stats: report on the usage log instead of taking a call
  std::string Since;       // --since=YYYY-MM-DD: the report counts from that day on
  bool Help = false;       // -h, --help
  bool Version = false;    // -V, --version
  // DropFile came from the host's BBSDEV_DRP: a BBSDEV.DRP whatever its name.
  bool DropFileIsBbsdev = false;
  int HostNode = 0;  // the host's node variable (SBBSNNUM), from TakeEnvironmentOptions; 0: none
};

// The options of this run, as main took them off the command line.
extern Options CommandOptions;

// The exit status of a command line the door cannot run with: outside the
// codes a BBS reads as a caller's outcome (0-8) and the run-time error numbers.
constexpr int kUsageExitStatus = 64;

// Takes the options out of args (the arguments after the program name).
// The other arguments go to *rest in their order; "--" ends the options and
// everything after it goes to *rest. False with *error set to one line
// naming the fault ("unknown option '--foo'") when the command line is bad.
bool ParseOptions(const std::vector<std::string>& args, Options* options,
                  std::vector<std::string>* rest, std::string* error);

// The caller's character set the sysop chose: the command line's, else
// VX_CHARSET's, else the configuration's; empty when none says (cp437).
std::string ChosenCharset(const std::string& option, const std::string& environment,
                          const std::string& configuration);

// Fills in from the environment what the command line did not give:
// VX_DROPFILE, else the host's BBSDEV_DRP (DropFileIsBbsdev), VX_NODE (1..999), and, when a drop file is named (either
// way) and no node is given, the host's node variable SBBSNNUM into HostNode
// (a value that is not a node number is not used). False with *error set
// when VX_NODE is not a node number.
bool TakeEnvironmentOptions(Options* options, std::string* error);

// True when the call uses any of the new ways in: --dropfile, --node,
// --socket, --connect, VX_DROPFILE, BBSDEV_DRP or VX_NODE. Without them the door reads
// its drop files exactly as it always did.
bool NewStyleCall(const Options& options);

// The node this call runs on: the one given, else the host's, else 1.
int CallNode(const Options& options);

// The usage text --help prints, and the one line --version prints.
std::string UsageText();
std::string VersionText();
