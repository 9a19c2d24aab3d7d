// The door's blocking waits: one poll() over the registered input sources
// and the signal pipe, after the flush hooks have run.
#include "platform/dos/wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <map>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/signals.h"

namespace dos {
namespace {

std::map<int, WaitSource>& Sources() {
  static std::map<int, WaitSource> sources;
  return sources;
}
std::map<int, std::function<void()>>& Hooks() {
  static std::map<int, std::function<void()>> hooks;
  return hooks;
}
int g_next_id = 1;

}  // namespace

int AddWaitSource(WaitSource source) {
  int id = g_next_id++;
  Sources()[id] = std::move(source);
  return id;
}

void RemoveWaitSource(int id) {
  Sources().erase(id);
}

int AddBeforeBlockHook(std::function<void()> hook) {
  int id = g_next_id++;
  Hooks()[id] = std::move(hook);
  return id;
}

void RemoveBeforeBlockHook(int id) {
  Hooks().erase(id);
}

void RunBeforeBlockHooks() {
  // Copy: a hook may unregister itself.
  std::vector<std::function<void()>> hooks;
  for (auto& h : Hooks()) hooks.push_back(h.second);
  for (auto& h : hooks) h();
}

bool WaitForInput(int timeout_ms) {
  std::vector<pollfd> fds;
  for (auto& s : Sources()) {
    if (s.second.buffered && s.second.buffered()) return true;
    if (s.second.fd >= 0) fds.push_back({s.second.fd, POLLIN, 0});
  }
  if (PendingTermination()) return true;
  // Output is flushed before any wait that may block, also one without end.
  if (timeout_ms != 0) RunBeforeBlockHooks();
  int r = CurrentClock().Poll(fds.data(), static_cast<int>(fds.size()), timeout_ms);
  if (r < 0 && errno == EINTR) return true;  // a signal: let the caller look again
  return r > 0;
}

bool LineClosed(short revents) {
  return (revents & (POLLRDHUP | POLLERR | POLLNVAL)) != 0;
}

namespace {

// A line watched for its hang-up only: POLLIN would stay ready while keys
// wait, and the keys stay queued for the reads after the wait.
struct Watched {
  pollfd fd;
  std::function<void()> hung_up;
};

std::vector<Watched> WatchedLines() {
  std::vector<Watched> watched;
  for (auto& s : Sources()) {
    if (s.second.fd >= 0 && s.second.hung_up) {
      watched.push_back({{s.second.fd, POLLRDHUP, 0}, s.second.hung_up});
    }
  }
  return watched;
}

// Polls the watched lines for at most timeout_ms. Tells each line that hung
// up and answers true when one did; a line that is ready for good without a
// hang-up (POLLHUP alone, or the signal pipe, which has no hung_up) is
// dropped from the list, so that no later poll of the same wait returns at
// once for it.
bool PollWatched(std::vector<Watched>* watched, int timeout_ms) {
  std::vector<pollfd> fds;
  for (const Watched& w : *watched) fds.push_back(w.fd);
  const int r = CurrentClock().Poll(fds.data(), static_cast<int>(fds.size()), timeout_ms);
  if (r <= 0) return false;
  bool gone = false;
  for (size_t i = fds.size(); i-- > 0;) {
    if (fds[i].revents == 0) continue;
    if (LineClosed(fds[i].revents) && (*watched)[i].hung_up) {
      (*watched)[i].hung_up();
      gone = true;
    }
    watched->erase(watched->begin() + static_cast<std::ptrdiff_t>(i));
  }
  return gone;
}

}  // namespace

bool LookForHangUp() {
  std::vector<Watched> watched = WatchedLines();
  if (watched.empty()) return false;
  return PollWatched(&watched, 0);
}

namespace {

// The shortest carrier look the sources ask for; -1: none asks.
int CarrierLookMs() {
  int look = -1;
  for (auto& s : Sources()) {
    if (!s.second.carrier_look_ms || !s.second.carrier_gone) continue;
    const int ms = s.second.carrier_look_ms();
    if (ms > 0 && (look < 0 || ms < look)) look = ms;
  }
  return look;
}

// Looks at the carrier of the sources that ask for it; tells a line whose
// carrier is gone so, and answers true when one is.
bool CarrierGone() {
  std::vector<WaitSource> looked;
  for (auto& s : Sources()) {
    if (s.second.carrier_gone) looked.push_back(s.second);
  }
  for (WaitSource& s : looked) {
    if (!s.carrier_gone()) continue;
    if (s.hung_up) s.hung_up();
    return true;
  }
  return false;
}

}  // namespace

void Delay(int ms) {
  if (ms <= 0) return;
  RunBeforeBlockHooks();
  std::vector<Watched> watched = WatchedLines();
  // The signal pipe too: a signal that comes after the look at the flag
  // below and before the poll blocks still ends the delay at once. (While
  // the exit procedure runs a byte in it means no signal: it is then
  // dropped like a line that is ready for good.)
  if (SignalWakeFd() >= 0) watched.push_back({{SignalWakeFd(), POLLIN, 0}, nullptr});
  const int look_ms = CarrierLookMs();
  Clock& clock = CurrentClock();
  int64_t deadline = clock.MonotonicMs() + ms;
  for (;;) {
    int64_t left = deadline - clock.MonotonicMs();
    if (left <= 0) return;
    if (PendingTermination()) return;  // the next clock check ends the door
    if (look_ms > 0) left = std::min<int64_t>(left, look_ms);
    // A line that hung up: the next clock check ends the door.
    if (PollWatched(&watched, static_cast<int>(left))) return;
    if (look_ms > 0 && CarrierGone()) return;
  }
}

}  // namespace dos
