// What the kit learns of the caller's terminal from the line: the character
// set it shows (chosen by the sysop, or asked of the terminal) and its screen
// length when no drop file gave one.
#pragma once

#include <string>

// How long the door waits for the terminal's answer to the character-set
// probe, and how long after that a late answer is still taken off the keys.
constexpr int kCharsetProbeBoundMs = 1000;
constexpr int kCharsetLateAnswerMs = 4000;

// Installs the caller's character set on the line: "cp437" (bytes as they
// are), "utf8", or "auto" (any case). With "auto" or an empty name the
// character set the drop file says the host expects (DropCharset) comes
// first; then "auto" asks an ANSI caller's terminal and takes cp437 for any
// other caller, unasked, and an empty name is cp437. An unknown name is
// noted in the debug log and taken as cp437. The choice goes to the debug log. Call it once the port is open,
// before the first clear.
void SetCallerCharset(const std::string& name);
// The character set SetCallerCharset installed: "cp437" or "utf8".
const char* CallerCharsetName();

// When no drop file gave the screen length, takes it from the line (a telnet
// client's window report, a pty's size): at most 25 rows; 0 (unknown) leaves
// the length as it is. Waits for nothing.
void TakeCallerScreenLength();
