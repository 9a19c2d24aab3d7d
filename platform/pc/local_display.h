// Where the local screen is shown (VX_LOCAL): tty renders the video buffer on
// the terminal the door runs in, raw writes the local channel's bytes to
// standard output unchanged, none shows nothing.
#pragma once

#include <cstdint>

namespace pc {

enum class LocalTarget { kTty, kRaw, kNone };

// Chooses the target from VX_LOCAL and the defaults (none when the caller is
// on stdio, tty when standard output is a terminal, otherwise raw), sets up
// the host terminal and the local keyboard. While the caller is on stdio
// (or standard output is the socket VX_FOSSIL names) standard output is the
// caller's line, so the target is none whatever VX_LOCAL says; raw on a
// terminal is rendered as tty, so that no byte of content ever acts on the
// sysop's terminal. Standard input that is the caller's socket is no
// keyboard.
void StartLocalDisplay(bool caller_on_stdio);
// Shows the local screen on `target`, written to descriptor out_fd.
void StartLocalDisplayWith(LocalTarget target, int out_fd = 1);
LocalTarget CurrentLocalTarget();
// Renders pending changes (tty) or flushes bytes (raw).
void PresentLocal();
// Restores the host terminal; the last frame (the exit message) stays visible.
void StopLocalDisplay();
// Writes text meant for standard output at exit: standard error under none.
void WriteExitText(const char* bytes, int length);

// From the console driver: one byte of the local channel, and a bell.
void OnLocalChannelByte(uint8_t byte);
void RingLocalBell();

// Frames are drawn at most this often while output runs (and always before
// the door blocks).
constexpr int kMinFrameIntervalMs = 16;

}  // namespace pc
