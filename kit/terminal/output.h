// Text output and colour: every character for the caller goes through the
// port one at a time and is echoed on the local channel; colours are ANSI
// sequences sent only to ANSI callers; output polls for stop keys.
#pragma once

#include <cstdint>
#include <string>

// The PC colour number to ANSI colour digit map.
extern const uint8_t AnsiColorMap[8];

// The colour sequence SetColor sends (exposed for tests and ShowFile).
std::string ColorSequence(uint8_t background, uint8_t foreground, uint8_t blink);

void SetColor(uint8_t background, uint8_t foreground, uint8_t blink);
void WriteText(const std::string& text, const std::string& mode, uint8_t background,
               uint8_t foreground, uint8_t blink);
void Print(uint8_t background, uint8_t foreground, uint8_t blink, const std::string& text);
void PrintLn(uint8_t background, uint8_t foreground, uint8_t blink, const std::string& text);
void LocalWrite(const std::string& text, bool add_line_end, uint8_t background,
                uint8_t foreground, uint8_t blink);
void LocalPrint(uint8_t background, uint8_t foreground, uint8_t blink, const std::string& text);
void LocalPrintLn(uint8_t background, uint8_t foreground, uint8_t blink, const std::string& text);
// A line the sysop must see although the door ends before its exit message
// (the "Fossil not Found" lines, the directory lines of exit code 6): where
// the local console is not shown (VX_LOCAL=none, always so when standard
// output is the caller's line) it is also written, with CR LF, to standard
// error, as the exit report is. Elsewhere it does nothing; before the local
// display is chosen it waits for the choice.
void CopyToStandardErrorWhereUnseen(const std::string& text);
// A line the sysop must read: on the local console in bright white, then on
// standard error too where that console is not shown.
void SysopNotice(const std::string& text);
void NewLine();
// Clears the caller's screen (and the local one): form feed without ANSI;
// with ANSI a colour reset to black, ESC [2J and ESC [H, and the colour cache
// holds that colour. With the status lines shown the local channel gets only
// the colour (when the cache held another), never a clear.
void ClearScreen();
// Clears an ANSI caller's whole screen so that every terminal clears it in
// black and homes the cursor: the colour (black background, `foreground`) is
// sent whatever the colour cache holds, then ESC [2J ESC [H, and the cache
// holds that colour. The local channel gets the colour only when the cache
// differed, and ESC [2J.
void AnsiClearScreen(uint8_t foreground);
void BackErase(uint8_t c);
void LocalScrollCheck();

// One byte to the local channel (the process's standard output).
void LocalChannelWrite(uint8_t c);
// Test support: every byte LocalChannelWrite passes on is also appended to
// *sink (nullptr stops recording).
void RecordLocalChannelForTests(std::string* sink);
