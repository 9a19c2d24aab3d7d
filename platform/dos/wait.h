// Blocking waits of the door. Every wait blocks in poll() on the registered
// input sources (caller line, local keyboard) and the signal wake-up pipe,
// until input, a signal or the deadline. Before blocking, the registered
// flush hooks run (caller output buffer, local screen renderer).
#pragma once

#include <functional>

namespace dos {

// An input the waits watch. buffered() answers true when the source already
// holds input in user space (so the wait must not block). A source with
// hung_up is a line whose hang-up a Delay watches for: it is called when the
// descriptor shows the other side gone, and the Delay then ends at once.
struct WaitSource {
  int fd = -1;
  std::function<bool()> buffered;
  std::function<void()> hung_up;
  // A line whose hang-up wakes no poll (a modem line whose DCD is watched by
  // hand): how often a Delay looks at its carrier (ms; 0 or less: never),
  // and the look, true when the carrier is gone.
  std::function<int()> carrier_look_ms;
  std::function<bool()> carrier_gone;
};

int AddWaitSource(WaitSource source);  // returns an id
void RemoveWaitSource(int id);

int AddBeforeBlockHook(std::function<void()> hook);  // returns an id
void RemoveBeforeBlockHook(int id);
void RunBeforeBlockHooks();

// Waits until some source is readable or buffered, a signal arrives, or
// timeout_ms passes (0: just look, negative: no time limit). Returns true
// when input may be there.
bool WaitForInput(int timeout_ms);

// Waits ms milliseconds (the CRT Delay); runs the before-block hooks first.
// Ends early for a signal, or when a line source's descriptor shows that its
// other side is gone, or its carrier, looked at as often as it asks, is
// (its queued input is left unread).
void Delay(int ms);

// The other side of a line is gone, as poll answered for a descriptor asked
// for POLLRDHUP: a TCP peer that closed (even with bytes still queued, which
// keep POLLIN set), an error, a pty whose master closed (POLLHUP with
// POLLERR). POLLHUP alone (a pipe whose writer closed) is not: what is still
// in it is read first, and its end of file then ends the line.
bool LineClosed(short revents);

// Looks once, without waiting and without taking input, whether a line
// source's other side is gone (as a Delay watches), and tells the source so.
// For long work that runs no wait (sizing a large file). True when one is.
bool LookForHangUp();

}  // namespace dos
