// The kit's side of a benchmark call inside a benchmark process: the caller
// on a socket through the socket driver, no local screen or keyboard, and the
// run of the measured kit work in a child process that ends with a code
// saying how it went.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "kit/bbs/door_state.h"
#include "kit/terminal/fossil.h"
#include "platform/dos/exit.h"
#include "platform/fossil/int14.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/local_display.h"

namespace bench {

// Loads the socket driver for the caller on `fd` (as VX_FOSSIL=socket:fd
// would), with the local screen kept in its buffer only and no local
// keyboard. The port is not opened yet.
inline void UseSocketCaller(int fd) {
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
  pc::OpenKeyboard(pc::KeySource::kNone, -1);
  const std::string spec = "socket:" + std::to_string(fd);
  setenv("VX_FOSSIL", spec.c_str(), 1);
  fossil::LoadDriverFromEnvironment();
}

// A fresh door state for a remote caller with time to spare.
inline void ResetRemoteDoor() {
  Door = DoorState();
  Door.LocalMode = false;
  Door.FossilActive = true;  // the port is open, as after OpenPort
  Door.TimeLeft = 100;
}

// Runs `body` as the kit's side of a call to the caller on `fd`, flushes
// the line and ends the process: 0 when `body` returns or ends the door with
// exit code `halt_ok`, 3 when the port does not open, 10 + the exit code for
// another halt, 4 for any other fault.
template <typename F>
[[noreturn]] void RunKitSide(int fd, F body, int halt_ok = -1) {
  UseSocketCaller(fd);
  int code = 0;
  try {
    if (!OpenPort()) _exit(3);
    body();
  } catch (const dos::HaltRequest& h) {
    code = h.code == halt_ok ? 0 : 10 + h.code;
  } catch (...) {
    code = 4;
  }
  fossil::FlushDriver();
  _exit(code);
}

}  // namespace bench
