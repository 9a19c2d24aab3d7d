// Blocking waits of the door. Every wait blocks in poll() on the registered
// input sources (caller line, local keyboard) and the signal wake-up pipe,
// until input, a signal or the deadline. Before blocking, the registered
// flush hooks run (caller output buffer, local screen renderer).
#pragma once

#include <functional>

namespace dos {

// An input the waits watch. buffered() answers true when the source already
// holds input in user space (so the wait must not block).
struct WaitSource {
  int fd = -1;
  std::function<bool()> buffered;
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
void Delay(int ms);

}  // namespace dos
