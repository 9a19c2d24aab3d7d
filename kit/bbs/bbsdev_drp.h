// The BBSDEV.DRP reader: nineteen lines of UTF-8 that current Linux hosts
// write, with the caller's line as a comm type and its parameter, a time of
// logoff instead of minutes, and the character set the host expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/bbs/door_state.h"

constexpr size_t kBbsdevLines = 19;

// What the file says, read from its lines without touching DoorState.
struct BbsdevDrp {
  DropComm comm = DropComm::kUnknown;
  std::string comm_name;  // line 2 as written (lower case)
  int32_t handle = -1;    // line 3 for socket and serial
  std::string name;       // line 4 in CP437
  int32_t rows = 0;       // line 7 when 1..255; 0: not given
  int ansi = -1;          // line 8: 1 Y, 0 N, -1 not given
  bool no_time_limit = false;
  bool logoff_given = false;  // line 11 is a time (logoff holds it)
  int64_t logoff = 0;         // seconds since the epoch, UTC
  std::string charset;        // line 12: "cp437", "utf8", or empty when not given
  std::string bbs_name;       // line 15 in CP437
  std::string sysop;          // line 16 in CP437
  int32_t security = -1;      // line 17, 0..65535; -1: not given
  int32_t node = 0;           // line 18 when 1..999; 0: not given
  bool no_local_display = false;  // line 19 is N
  // One line each for the odd fields taken with their defaults.
  std::vector<std::string> notes;
};

// A fault that refuses the file: the line it is on (1..19) and what is wrong.
struct BbsdevFault {
  int line = 0;
  std::string what;
};

// Reads the lines of a BBSDEV.DRP (as many as the file has, at most 19, each
// without its line end). False with *fault set when the file must be refused:
// a version other than 1.x, fewer than 19 lines, an unknown or malformed comm
// type or parameter, an empty name. Every other odd field takes its default
// and leaves a note.
bool ParseBbsdevDrp(const std::vector<std::string>& lines, BbsdevDrp* drp, BbsdevFault* fault);

// Reads BBSDEV.DRP from `name` as it is spelled on disk into DoorState. A file
// that must be refused changes nothing and gives false with *refusal set to
// one line naming the file, the line and the fault. A time of logoff that
// has passed ends the door with exit code 2, as a spent time limit does.
bool ReadBbsdevDrpFile(const std::string& name, std::string* refusal);
