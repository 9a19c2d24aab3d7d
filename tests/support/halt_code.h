// Runs a piece of door code and tells how it ended: the exit code a Halt
// carried, or -1 when it returned normally.
#pragma once

#include "platform/dos/exit.h"

template <typename F>
int HaltCode(F&& f) {
  try {
    f();
  } catch (const dos::HaltRequest& h) {
    return h.code;
  }
  return -1;
}
