// The local display: the choice of target, the raw byte channel, and the tty
// renderer's loop (frames at most every kMinFrameIntervalMs during output and
// always before the door blocks, through the waits' before-block hook), the
// host terminal's set-up and restoration, and the exit text.
#include "platform/pc/local_display.h"

#include <limits.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/dos/clock.h"
#include "platform/dos/env.h"
#include "platform/dos/wait.h"
#include "platform/fossil/handle_check.h"
#include "platform/fossil/int14.h"
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/renderer.h"
#include "platform/pc/standard_error_text.h"
#include "platform/pc/video.h"

namespace pc {
namespace {

constexpr size_t kRawBufferSize = 4096;
// Local channel bytes between two looks at the clock for a due frame: a
// frame is drawn no later than this many bytes after it fell due.
constexpr int kBytesPerFrameCheck = 16;
// Local channel bytes kept from before the display's first start.
constexpr size_t kPendingCap = 64 * 1024;

struct Display {
  LocalTarget target = LocalTarget::kNone;
  bool active = false;
  int out_fd = 1;
  bool broken = false;        // the output refused a write: nothing more is written
  std::vector<int> line_fds;  // the caller's line: never written to
  int hook_id = 0;
  std::string raw;  // raw target: local channel bytes not yet written
  // tty target
  bool has_last = false;
  Frame last;
  uint64_t last_generation = 0;
  int64_t last_frame_ms = 0;  // when a frame was last drawn or found not needed
  int bytes_since_check = 0;
  bool bell = false;
  HostSize size;
};

Display& D() {
  static Display d;
  return d;
}

bool g_ever_started = false;
// Lines from this one down are taken off the host terminal when the display
// stops; 0: none.
int g_drop_from_line = 0;
std::string& Pending() {
  static std::string pending;
  return pending;
}
// Notes for an unseen screen written before the first start.
std::vector<std::string>& HeldNotes() {
  static std::vector<std::string> notes;
  return notes;
}

// One write that never blocks, on the door's own descriptor (no second
// description of it is kept open, so the reader sees end of file when the
// descriptor is closed): a socket takes a non-blocking send; a pipe or a
// terminal is asked with a zero-timeout poll and given at most PIPE_BUF
// bytes, which a pipe or terminal that polls writable takes without
// waiting; a file never blocks. -1 with EAGAIN when nothing can go now.
long WriteWithoutWaiting(int fd, const char* data, size_t size) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  for (;;) {
    ssize_t n;
    if (S_ISSOCK(st.st_mode)) {
      n = send(fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    } else if (S_ISREG(st.st_mode)) {
      n = write(fd, data, size);
    } else {
      pollfd p{fd, POLLOUT, 0};
      const int r = poll(&p, 1, 0);
      if (r < 0 && errno == EINTR) continue;
      if (r == 0 || (r > 0 && !(p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP)))) {
        errno = EAGAIN;
        return -1;
      }
      n = write(fd, data, size < PIPE_BUF ? size : PIPE_BUF);
    }
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

// Writes what fd takes now. False when bytes were dropped because the output
// was full (a pipe nobody reads): the door never waits for its local output.
// *failed is set when the output refused it.
bool WriteNow(int fd, const char* data, size_t size, bool* failed) {
  while (size > 0) {
    long n = WriteWithoutWaiting(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    *failed = true;
    return false;
  }
  return true;
}

void WriteAll(int fd, const char* data, size_t size) {
  Display& d = D();
  bool failed = false;
  if (fd != d.out_fd) {
    WriteNow(fd, data, size, &failed);
    return;
  }
  if (d.broken) return;
  if (!WriteNow(fd, data, size, &failed)) {
    // A closed log pipe ends the local display, not the door; a full one
    // loses these bytes, so the next frame is drawn whole.
    if (failed) d.broken = true;
    d.has_last = false;
  }
}

void WriteAll(int fd, const std::string& s) { WriteAll(fd, s.data(), s.size()); }

HostSize QuerySize(int fd) {
  HostSize size;
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    size.lines = ws.ws_row;
    size.columns = ws.ws_col;
  }
  return size;
}

void RenderNow() {
  Display& d = D();
  const VideoBuffer& video = Video();
  const HostSize size = QuerySize(d.out_fd);
  if (size.lines != d.size.lines || size.columns != d.size.columns) {
    d.size = size;
    d.has_last = false;  // a resized terminal is drawn afresh
  }
  const bool cursor_same =
      d.has_last && d.last.cursor_column == WhereX() && d.last.cursor_line == WhereY();
  if (d.has_last && cursor_same && video.generation() == d.last_generation && !d.bell) return;
  Frame next = Frame::FromVideo(video, WhereX(), WhereY());
  std::string bytes;
  if (!d.has_last) bytes = "\x1B[0m\x1B[H\x1B[2J";
  bytes += RenderFrame(d.has_last ? &d.last : nullptr, next, d.size);
  if (d.bell) bytes += '\a';  // the door's own bell, once a frame at most
  d.bell = false;
  WriteAll(d.out_fd, bytes);
  d.last = next;
  d.has_last = true;
  d.last_generation = video.generation();
  d.last_frame_ms = dos::CurrentClock().MonotonicMs();
}

void FlushRaw() {
  Display& d = D();
  if (d.raw.empty()) return;
  WriteAll(d.out_fd, d.raw);
  d.raw.clear();
}

// The line below everything the frame shows (and below the cursor).
int LineBelowContent() {
  const Display& d = D();
  int last = WhereY();
  const int bottom = g_drop_from_line > 0 ? g_drop_from_line - 1 : kLines;
  if (last > bottom) last = bottom;
  for (int line = bottom; line > last; --line) {
    bool blank = true;
    for (int c = 1; c <= kColumns && blank; ++c) {
      const Cell& cell = Video().At(c, line);
      blank = (cell.ch == ' ' || cell.ch == 0) && (cell.attr & 0x70) == 0;
    }
    if (!blank) {
      last = line;
      break;
    }
  }
  return last < d.size.lines ? last : d.size.lines;
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }

// True when fd is (another descriptor of) the caller's line: the caller's
// bytes must never be taken as keys of the sysop's keyboard, sysop keys
// among them, and the sysop's screen must never go out on it.
bool IsCallersLine(const std::vector<int>& line_fds, int fd) {
  for (int line : line_fds) {
    if (fossil::SameOpenFile(line, fd)) return true;
  }
  return false;
}

// Standard input as a key script: a pipe, a file or a socket.
bool IsKeyStream(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode) || S_ISSOCK(st.st_mode);
}

}  // namespace

void StartLocalDisplay(const CallerLine& line) {
  std::vector<int> line_fds = line.fds;
  if (line.on_stdio) line_fds.insert(line_fds.end(), {0, 1});
  std::string choice = dos::GetEnv("VX_LOCAL");
  for (char& c : choice) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  LocalTarget target;
  if (IsCallersLine(line_fds, 1)) {
    // Standard output is the caller's line: the sysop's screen stays unseen.
    target = LocalTarget::kNone;
  } else if (choice == "none") {
    target = LocalTarget::kNone;
  } else if (line.no_display && choice != "tty" && choice != "raw") {
    target = LocalTarget::kNone;
  } else if (choice == "tty" || IsTerminal(1)) {
    target = LocalTarget::kTty;
  } else if (choice == "raw" || !line.quiet) {
    target = LocalTarget::kRaw;
  } else {
    target = LocalTarget::kNone;
  }
  StartLocalDisplayWith(target, 1, line_fds);
  if (IsCallersLine(line_fds, 0)) {
    OpenKeyboard(KeySource::kNone, -1);
  } else if (IsTerminal(0)) {
    OpenKeyboard(target == LocalTarget::kTty ? KeySource::kTerminal : KeySource::kNone, 0);
  } else if (IsKeyStream(0)) {
    OpenKeyboard(KeySource::kStream, 0);
  } else {
    OpenKeyboard(KeySource::kNone, -1);
  }
}

void StartLocalDisplay(bool caller_on_stdio) {
  CallerLine line;
  line.on_stdio = caller_on_stdio;
  const int fd = fossil::DescriptorNamed(dos::GetEnv("VX_FOSSIL"));
  if (fd >= 0) line.fds.push_back(fd);
  StartLocalDisplay(line);
}

bool LocalDisplayStarted() {
  return g_ever_started;
}

void StartLocalDisplayWith(LocalTarget target, int out_fd, const std::vector<int>& line_fds) {
  Display& d = D();
  if (d.hook_id) dos::RemoveBeforeBlockHook(d.hook_id);
  d = Display();
  d.target = target;
  d.out_fd = out_fd;
  d.line_fds = line_fds;
  d.active = true;
  std::string early;
  early.swap(Pending());
  g_ever_started = true;
  std::vector<std::string> notes;
  notes.swap(HeldNotes());
  for (const std::string& note : notes) WriteUnseenNote(note);
  if (target == LocalTarget::kNone) return;
  if (target == LocalTarget::kRaw) d.raw = early;
  d.hook_id = dos::AddBeforeBlockHook(PresentLocal);
  if (target == LocalTarget::kTty) {
    d.size = QuerySize(out_fd);
    WriteAll(out_fd, "\x1B[?7l");  // no line wrap: the renderer places every cell itself
    RenderNow();
  }
}

LocalTarget CurrentLocalTarget() { return D().target; }

void PresentLocal() {
  Display& d = D();
  if (!d.active) return;
  if (d.target == LocalTarget::kRaw) FlushRaw();
  if (d.target == LocalTarget::kTty) RenderNow();
}

void OnLocalChannelByte(uint8_t byte) {
  Display& d = D();
  if (!d.active) {
    if (!g_ever_started && Pending().size() < kPendingCap)
      Pending().push_back(static_cast<char>(byte));
    return;
  }
  if (d.target == LocalTarget::kRaw) {
    d.raw.push_back(static_cast<char>(byte));
    if (d.raw.size() >= kRawBufferSize) FlushRaw();
  } else if (d.target == LocalTarget::kTty) {
    // At most one frame an interval while output runs, and no look at the
    // clock for every byte. The interval restarts also when the frame turns
    // out to be unchanged (bytes of a sequence in progress), so such bytes
    // do not ask the terminal's size one by one.
    if (++d.bytes_since_check < kBytesPerFrameCheck) return;
    d.bytes_since_check = 0;
    const int64_t now = dos::CurrentClock().MonotonicMs();
    if (now - d.last_frame_ms < kMinFrameIntervalMs) return;
    d.last_frame_ms = now;
    RenderNow();
  }
}

void RingLocalBell() {
  if (D().target == LocalTarget::kTty) D().bell = true;
}

void StopLocalDisplay() {
  Display& d = D();
  if (d.active) {
    if (d.target == LocalTarget::kRaw) FlushRaw();
    if (d.target == LocalTarget::kTty) {
      RenderNow();
      std::string tail = "\x1B[0m";
      // Lines that belonged to the call alone (the status lines) are wiped,
      // so what comes after the door follows the exit message instead of
      // pushing it off a terminal no taller than the door's screen.
      for (int line = g_drop_from_line; line > 0 && line <= kLines && line <= d.size.lines;
           ++line) {
        char wipe[32];
        std::snprintf(wipe, sizeof wipe, "\x1B[%d;1H\x1B[2K", line);
        tail += wipe;
      }
      char move[32];
      std::snprintf(move, sizeof move, "\x1B[%d;1H\r\n", LineBelowContent());
      WriteAll(d.out_fd, tail + "\x1B[?25h\x1B[?7h" + move);
    }
    if (d.hook_id) dos::RemoveBeforeBlockHook(d.hook_id);
    d.hook_id = 0;
    d.active = false;
  }
  CloseKeyboard();
}

void LeaveLinesOffTheExitScreen(int first_line) {
  g_drop_from_line = first_line;
}

void WriteExitText(const char* bytes, int length) {
  Display& d = D();
  if (length <= 0) return;
  if (d.active && d.target != LocalTarget::kNone) {
    // The exit text is part of the local screen, as on the DOS console.
    for (int i = 0; i < length; ++i) ConsoleWrite(static_cast<uint8_t>(bytes[i]));
    PresentLocal();
    return;
  }
  // Under none standard error (standard output may be the caller's line);
  // after the display has stopped, standard output.
  const int fd = d.target == LocalTarget::kNone ? 2 : 1;
  if (IsCallersLine(d.line_fds, fd)) return;
  const std::string text(bytes, static_cast<size_t>(length));
  if (IsTerminal(fd)) {
    WriteAll(fd, TerminalText(text));
  } else if (fd == 2) {
    WriteAll(fd, LogText(text, LocaleIsUtf8()));
  } else {
    WriteAll(fd, text);
  }
}

void CopyExitTextToStandardError(const char* bytes, int length) {
  Display& d = D();
  if (length <= 0) return;
  // Under none (or with nothing started) the exit text went there already.
  if (!d.active || d.target == LocalTarget::kNone) return;
  if (IsCallersLine(d.line_fds, 2) || IsTerminal(2) || fossil::SameOpenFile(2, d.out_fd)) return;
  WriteAll(2, LogText(std::string(bytes, static_cast<size_t>(length)), LocaleIsUtf8()));
}

void WriteUnseenNote(const std::string& text) {
  if (!g_ever_started) {
    HeldNotes().push_back(text);
    return;
  }
  if (D().target != LocalTarget::kNone) return;
  const std::string line = text + "\r\n";
  WriteExitText(line.data(), static_cast<int>(line.size()));
}

}  // namespace pc
