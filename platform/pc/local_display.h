// Where the local screen is shown (VX_LOCAL): tty renders the video buffer on
// the terminal the door runs in, raw writes the local channel's bytes to
// standard output unchanged, none shows nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

enum class LocalTarget { kTty, kRaw, kNone };

// What the door knows of the caller's line when it chooses the local display.
struct CallerLine {
  bool on_stdio = false;  // the caller is on standard input and output
  std::vector<int> fds;   // descriptors the caller's line is on
  // The line came from --socket, --connect or a drop file's handle: with
  // standard output not a terminal the display defaults to none, not raw.
  bool quiet = false;
  // The host says there is no operator-side display: none unless VX_LOCAL
  // names a target.
  bool no_display = false;
};

// Chooses the target from VX_LOCAL and the defaults (none when the caller is
// on stdio, tty when standard output is a terminal, none for a quiet line,
// otherwise raw), sets up the host terminal and the local keyboard. While
// standard output is the caller's line (stdio, or the same open file as one
// of the line's descriptors) the target is none whatever VX_LOCAL says; raw
// on a terminal is rendered as tty, so that no byte of content ever acts on
// the sysop's terminal. Standard input that is the caller's line is no
// keyboard, and standard error that is the caller's line takes no exit text.
void StartLocalDisplay(const CallerLine& line);
// The same with the line as VX_FOSSIL alone names it (stdio, socket:N,
// telnet:N).
void StartLocalDisplay(bool caller_on_stdio);
// Shows the local screen on `target`, written to descriptor out_fd; line_fds
// are the caller's line's descriptors. Bytes of the local channel written
// before the first start are kept (up to a bound) and shown by it; the video
// buffer keeps the rest. Notes held before it (WriteUnseenNote) go to
// standard error when the target is none.
void StartLocalDisplayWith(LocalTarget target, int out_fd = 1,
                           const std::vector<int>& line_fds = {});
// True once the local display has been started in this process.
bool LocalDisplayStarted();
LocalTarget CurrentLocalTarget();
// Renders pending changes (tty) or flushes bytes (raw).
void PresentLocal();
// Restores the host terminal; the last frame (the exit message) stays visible.
void StopLocalDisplay();
// Under tty, the lines from first_line to the bottom (a door's status lines)
// are wiped from the host terminal when the display stops, and the cursor is
// left below what stays. 0: every line stays.
void LeaveLinesOffTheExitScreen(int first_line);
// Writes text meant for standard output at exit: standard error under none
// (nowhere when standard error is the caller's line). Local output never
// blocks the door: what the output cannot take at once is dropped.
void WriteExitText(const char* bytes, int length);
// The same text once more on standard error, for a log, where the exit text
// went elsewhere (a shown screen or standard output) and standard error is
// neither a terminal, nor the caller's line, nor where the screen went.
void CopyExitTextToStandardError(const char* bytes, int length);
// A line the sysop must see although the door may end before its exit
// message: under none it is written with CR LF as the exit text is; on a
// shown screen nothing more is done (the local channel has it). Before the
// display is started, when the target is not known yet, it is held until
// the start.
void WriteUnseenNote(const std::string& text);

// From the console driver: one byte of the local channel, and a bell.
void OnLocalChannelByte(uint8_t byte);
void RingLocalBell();

// Frames are drawn at most this often while output runs (and always before
// the door blocks).
constexpr int kMinFrameIntervalMs = 16;

}  // namespace pc
