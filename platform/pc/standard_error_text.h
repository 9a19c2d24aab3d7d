// What the door's lines look like on standard error when that is not the
// caller's line (a log: the journal, inetd's, the BBS's): lines end in LF,
// and under a UTF-8 locale the CP437 texts (the 0xFE of the messages, a
// caller's name) become UTF-8. Host paths in them are the file system's
// bytes already and pass unchanged. On a terminal every CP437 byte is shown
// as its glyph, as before.
#pragma once

#include <string>

namespace pc {

// A text the door puts into such lines that is the host's own bytes (a
// path): kept byte for byte wherever it appears. A text holding control
// bytes is not kept (it is shown as CP437), so no path acts on a terminal.
void KeepHostText(const std::string& text);

// True when the locale (LC_ALL, else LC_CTYPE, else LANG) names UTF-8.
bool LocaleIsUtf8();

// The door's bytes as they go to a log on standard error.
std::string LogText(const std::string& bytes, bool utf8);
// The door's bytes as they go to a terminal: line ends kept, every other
// byte a glyph, host texts as they are.
std::string TerminalText(const std::string& bytes);

}  // namespace pc
