// What an inherited descriptor is, asked before the door takes it as the
// caller's line: a connected socket (fstat says socket, getpeername names a
// peer) or an open terminal device (a serial line).
#pragma once

namespace fossil {

bool IsConnectedSocket(int fd);
bool IsOpenTerminal(int fd);
// True when a and b are the same open file (the same socket, pipe or
// terminal), whatever their numbers.
bool SameOpenFile(int a, int b);

}  // namespace fossil
