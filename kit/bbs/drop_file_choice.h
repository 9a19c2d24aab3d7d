// Which drop file a call reads, when the door is told a file or a directory
// (--dropfile, VX_DROPFILE, BBSDEV_DRP, or TAVLIN.CFG line 1 in a call with
// the new options): the one small table of formats, the search of a directory, and
// the node number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DropFileRequest {
  std::string path;  // a drop file or a directory (DOS-style or native text)
  int32_t node = 1;  // 1..999: picks DORINFOn.DEF and is the node shown
  // The node was given to the door (--node, VX_NODE): the node a drop file
  // names (DOOR32.SYS line 11, DOOR.SYS line 4, a named DORINFO3.DEF) yields.
  bool node_given = false;
  // The path is a BBSDEV.DRP whatever its name (the host's BBSDEV_DRP).
  bool bbsdev = false;
};

// Reads the drop file the request names or finds into DoorState, then runs
// the common end of every read (status texts and so on). Ends the door with
// exit code 4 (a note naming the path and format in ExitNote) when there is
// no such drop file or the one there was refused (BBSDEV.DRP) with no file
// written together with it to fall back to, 6 when the directory cannot be
// entered.
void ReadDropFile(const DropFileRequest& request);

// The spellings of node n in a DORINFO file name that are tried, in order:
// n in decimal, then for 10 to 15 the hexadecimal digit (DORINFOA.DEF for
// 10), then for 10 also "0" (DORINFO0.DEF).
std::vector<std::string> DorinfoNodeSpellings(int32_t node);

// Files written within this many nanoseconds of the newest count as written
// together, and are then taken in the table's order.
constexpr int64_t kWrittenTogether = 5 * 1000000000LL;
