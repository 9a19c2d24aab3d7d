// The local keyboard. Bytes come from the host terminal (switched to raw
// mode, given back as found) or from a key stream on standard input; the key
// decoder turns them into BIOS key bytes, which wait in a queue for ReadKey.
// The descriptor is one of the sources the door's waits block on; at end of
// file it is taken out of them, so a finished key script never wakes a wait.
//
// KeyPressed is asked after every character of long output, so it does not
// poll the descriptor each time: it looks when a wait has just been (or is
// about to be) made, right after keys were read (more may follow), and
// otherwise at most once a millisecond or every kMaxSkippedLooks calls.
#include "platform/pc/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>

#include "platform/dos/clock.h"
#include "platform/dos/signals.h"
#include "platform/dos/wait.h"
#include "platform/pc/key_decoder.h"

namespace pc {
namespace {

// Between two looks at the descriptor while output runs.
constexpr int64_t kLookIntervalMs = 1;
// A clock that does not move (a test's fake clock) still gets looks.
constexpr int kMaxSkippedLooks = 64;
// Calls between two readings of the clock for a due look.
constexpr int kCallsPerClockCheck = 8;

struct Keyboard {
  KeySource source = KeySource::kNone;
  int fd = -1;
  int wait_id = 0;
  bool at_end = false;
  KeyDecoder decoder;
  std::deque<uint8_t> queue;
  bool look_due = true;  // the next KeyPressed looks at the descriptor
  int64_t last_look_ms = 0;
  int skipped_looks = 0;
  bool termios_saved = false;
  termios saved{};
};

Keyboard& Kb() {
  static Keyboard kb;
  return kb;
}

void RestoreTerminal() {
  Keyboard& kb = Kb();
  if (!kb.termios_saved) return;
  tcsetattr(kb.fd, TCSADRAIN, &kb.saved);
  kb.termios_saved = false;
}

// The terminal in raw mode for keys: no line editing, no echo, no signal
// keys (Ctrl-C is a key of the door), CR stays CR. Output processing stays on.
void MakeRaw(int fd) {
  Keyboard& kb = Kb();
  if (tcgetattr(fd, &kb.saved) != 0) return;
  termios raw = kb.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSADRAIN, &raw) != 0) return;
  kb.termios_saved = true;
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(RestoreTerminal);  // also when the program leaves by exit()
  }
}

void Append(const std::string& keys) {
  for (char c : keys) Kb().queue.push_back(static_cast<uint8_t>(c));
}

void EndOfInput() {
  Keyboard& kb = Kb();
  std::string keys;
  kb.decoder.Finish(&keys);
  Append(keys);
  kb.at_end = true;
  if (kb.wait_id) dos::RemoveWaitSource(kb.wait_id);
  kb.wait_id = 0;
}

// Reads what the descriptor has, waiting at most timeout_ms for it.
// True when bytes were read.
bool Pump(int timeout_ms) {
  Keyboard& kb = Kb();
  if (kb.fd < 0 || kb.at_end) return false;
  pollfd p{kb.fd, POLLIN, 0};
  int r = dos::CurrentClock().Poll(&p, 1, timeout_ms);
  if (r <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return false;
  if (p.revents & POLLNVAL) {
    EndOfInput();
    return false;
  }
  uint8_t buf[256];
  ssize_t n = read(kb.fd, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (n <= 0) {  // end of file, or the terminal is gone (EIO): no more keys
    EndOfInput();
    return false;
  }
  std::string keys;
  kb.decoder.Feed(buf, static_cast<size_t>(n), dos::CurrentClock().MonotonicMs(), &keys);
  Append(keys);
  kb.look_due = true;  // more may be waiting, or the end of the script
  return true;
}

// Whether KeyPressed looks at the descriptor now (see the top of the file).
bool LookNow() {
  Keyboard& kb = Kb();
  dos::Clock& clock = dos::CurrentClock();
  if (!kb.look_due) {
    ++kb.skipped_looks;
    if (kb.skipped_looks % kCallsPerClockCheck != 0) return false;
    if (kb.skipped_looks < kMaxSkippedLooks && clock.MonotonicMs() - kb.last_look_ms < kLookIntervalMs) {
      return false;
    }
  }
  kb.look_due = false;
  kb.last_look_ms = clock.MonotonicMs();
  kb.skipped_looks = 0;
  return true;
}

}  // namespace

bool KeyPressed() {
  Keyboard& kb = Kb();
  if (!kb.queue.empty()) return true;
  if (kb.fd < 0 || kb.at_end) return false;
  if (LookNow()) Pump(0);
  // A held ESC is resolved here: wait, in the kernel, for the rest of its
  // sequence until its escape time runs out.
  while (kb.queue.empty() && !kb.at_end && kb.decoder.Deadline() != KeyDecoder::kNever) {
    const int64_t now = dos::CurrentClock().MonotonicMs();
    const int64_t deadline = kb.decoder.Deadline();
    if (now >= deadline) {
      std::string keys;
      kb.decoder.Expire(now, &keys);
      Append(keys);
      break;
    }
    Pump(static_cast<int>(deadline - now));
  }
  return !kb.queue.empty();
}

uint8_t ReadKey() {
  Keyboard& kb = Kb();
  if (kb.queue.empty() && !KeyPressed()) return 0;
  const uint8_t key = kb.queue.front();
  kb.queue.pop_front();
  return key;
}

void OpenKeyboard(KeySource source, int fd) {
  CloseKeyboard();
  Keyboard& kb = Kb();
  if (source == KeySource::kNone || fd < 0) return;
  kb.source = source;
  kb.fd = fd;
  kb.at_end = false;
  kb.look_due = true;
  KeyDecoder::Options options;
  options.utf8 = source == KeySource::kTerminal;
  options.bios_pairs = source == KeySource::kStream;
  kb.decoder = KeyDecoder(options);
  if (source == KeySource::kTerminal) MakeRaw(fd);
  dos::WaitSource ws;
  ws.fd = fd;
  ws.buffered = [] {
    // A wait is looking at the descriptor: the next KeyPressed reads it.
    Kb().look_due = true;
    return !Kb().queue.empty();
  };
  kb.wait_id = dos::AddWaitSource(ws);
}

void CloseKeyboard() {
  Keyboard& kb = Kb();
  RestoreTerminal();
  if (kb.wait_id) dos::RemoveWaitSource(kb.wait_id);
  kb.wait_id = 0;
  kb.fd = -1;
  kb.source = KeySource::kNone;
  kb.at_end = false;
  kb.decoder = KeyDecoder();
  kb.queue.clear();
}

bool KeyboardAvailable() {
  Keyboard& kb = Kb();
  if (kb.queue.empty() && kb.fd >= 0 && !kb.at_end) {
    // Look now, so a script that has ended is known as ended.
    kb.look_due = true;
    KeyPressed();
  }
  return !kb.queue.empty() || (kb.fd >= 0 && !kb.at_end);
}

bool WaitForKey(int timeout_ms) {
  Keyboard& kb = Kb();
  if (!kb.queue.empty()) return true;
  if (dos::PendingTermination()) return true;
  dos::RunBeforeBlockHooks();
  pollfd fds[2];
  int count = 0;
  if (kb.fd >= 0 && !kb.at_end) fds[count++] = {kb.fd, POLLIN, 0};
  if (dos::SignalWakeFd() >= 0) fds[count++] = {dos::SignalWakeFd(), POLLIN, 0};
  const int r = dos::CurrentClock().Poll(fds, count, timeout_ms);
  kb.look_due = true;
  return r != 0;
}

void QueueKeysForTests(const std::string& bios_bytes) { Append(bios_bytes); }

void ResetKeyboardForTests() { CloseKeyboard(); }

}  // namespace pc
