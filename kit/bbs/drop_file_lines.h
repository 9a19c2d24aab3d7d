// Pieces every drop-file reader shares: reading a number of lines, the
// numbers in them, the caller's name taken apart, the fixed values of the
// files that name no sysop, and the node number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dos {
class TextReader;
}

// Reads `count` lines (each at most 255 characters, the rest of a longer
// line skipped); lines past the end of the file read as empty.
std::vector<std::string> ReadLines(dos::TextReader* file, size_t count);
// A drop-file number: decimal or "$" hexadecimal, 0 when it does not convert;
// the caller keeps the bits its field is wide.
int32_t DropNumber(const std::string& line);
// A drop file's minutes as TimeLeft: a value above 32767 (a host's
// "unlimited" 65535 or 99999) is 32767; any other keeps its low 16 bits.
int16_t DropMinutes(int32_t value);
// First and last name taken apart from the full UserName: the last name
// keeps the blank that separated it, and a name without a blank is both.
void SplitUserName();
// BbsName "BBS" and sysop "Sysop", for the files that name neither.
void SetDoorSysFixedValues();
// The node: NodeNumber in decimal, LineNumber with two digits at least.
// False (nothing changed) outside 1..999.
bool SetNodeNumber(int32_t node);
