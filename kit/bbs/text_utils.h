// Text helpers shared by every layer: proper case, trims, pads, centring,
// repeated characters, numbers, first words, upper case and flag pictures.
// Every result is cut to 255 characters.
#pragma once

#include <cstdint>
#include <string>

#include "kit/bbs/text.h"

std::string ProperCase(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
std::string PadLeft(const std::string& s, int16_t width);
std::string PadRight(const std::string& s, int16_t width);
std::string CenterText(const std::string& s, int16_t width);
std::string CharString(int16_t count, char c);
std::string IntToText(int32_t value);
std::string LeftText(const std::string& s, int16_t count);
std::string FirstWords(int16_t count, const std::string& s);
// The caller's speed in a speed text (DORINFO line 5, BaudText): the number
// at its start, which ends at the first blank or comma or at the end of the
// text, so "57600", "57600,N,8,1" and "57600 BAUD,N,8,1" all give 57600. It
// is converted by the kit's number rules ("$" hexadecimal included). -1 when
// the text does not start with a number (" 2400", "LOCAL", "") or the number
// is negative. Every place that takes the speed out of the speed text uses
// this, so they agree.
int32_t SpeedOfBaudText(const std::string& baud);
// That speed in decimal digits, for showing; empty when there is none.
std::string SpeedTextOf(const std::string& baud);
// The speed as Ctrl-K R and the sysop information screen show it: a text
// that starts with a number shows that number (SpeedTextOf); any other
// ("LOCAL MODE") shows up to its first blank, nothing when it has none.
std::string SpeedShownOf(const std::string& baud);
// The speed as the status line shows it before " Bps": the number of a text
// that starts with one; of any other its first word in proper case
// ("LOCAL MODE" gives "Local").
std::string SpeedWordOf(const std::string& baud);
std::string AddBackslash(const std::string& s);
char LowerChar(char c);
char UpperChar(char c);
std::string UpperText(const std::string& s);
std::string LowerText(const std::string& s);
std::string FlagsToString(uint8_t flags);

// The separator a directory text takes: "/" when it uses "/" and no "\",
// otherwise "\".
char DirSeparatorFor(const std::string& dir);
// True when c is "\" or "/".
bool IsDirSeparator(char c);

// Converts a text as the Pascal Val did for a signed integer: leading blanks,
// a sign and a "$" hexadecimal prefix are accepted; the whole rest must be
// digits. Returns false when it does not convert.
bool ParseInteger(const std::string& s, int32_t* value);
