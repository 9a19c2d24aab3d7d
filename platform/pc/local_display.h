// Where the local screen is shown (VX_LOCAL): tty renders the video buffer on
// the terminal the door runs in, raw writes the local channel's bytes to
// standard output unchanged, none shows nothing.
#pragma once

namespace pc {

enum class LocalTarget { kTty, kRaw, kNone };

// Chooses the target from VX_LOCAL and the defaults (none when the caller is
// on stdio, tty when standard output is a terminal, otherwise raw), sets up
// the host terminal and the local keyboard.
void StartLocalDisplay(bool caller_on_stdio);
void StartLocalDisplayWith(LocalTarget target);
LocalTarget CurrentLocalTarget();
// Renders pending changes (tty) or flushes bytes (raw).
void PresentLocal();
// Restores the host terminal; the last frame (the exit message) stays visible.
void StopLocalDisplay();
// Writes text meant for standard output at exit: standard error under none.
void WriteExitText(const char* bytes, int length);

}  // namespace pc
