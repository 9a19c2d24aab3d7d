// Helpers of the caller-line tests: interrupt-14h calls by function, a
// socketpair or pty standing for the caller, and draining what the caller
// received.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fossil/int14.h"

namespace line_test {

inline fossil::Registers Call(uint8_t ah, uint8_t al = 0, uint16_t dx = 0) {
  fossil::Registers r;
  r.set_ah(ah);
  r.set_al(al);
  r.dx = dx;
  fossil::Int14(r);
  return r;
}

inline uint16_t Status() { return Call(0x03).ax; }
inline bool Carrier() { return (Status() & fossil::kStatusCarrier) != 0; }
inline void Send(const std::string& bytes) {
  for (char c : bytes) Call(0x01, static_cast<uint8_t>(c));
}

// Takes every character the driver holds, as the kit does: a status call,
// then a receive while one is waiting.
inline std::string ReceiveAll() {
  std::string keys;
  while (Status() & fossil::kStatusCharWaiting) keys.push_back(static_cast<char>(Call(0x02).al()));
  return keys;
}

// Everything readable on fd right now.
inline std::string Drain(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == ENOTSOCK) n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

inline void Write(int fd, const std::string& bytes) {
  ssize_t n = write(fd, bytes.data(), bytes.size());
  (void)n;
}

inline void SetEnv(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

// A connected socketpair whose door end is loaded as VX_FOSSIL `kind`:N.
// Both ends go to *fds (for the test to close); answers the caller's end,
// and the door's in *door_fd when asked.
inline int LoadOnSocketpair(const std::string& kind, std::vector<int>* fds,
                            int* door_fd = nullptr) {
  int sv[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return -1;
  fds->push_back(sv[0]);
  fds->push_back(sv[1]);
  SetEnv("VX_FOSSIL", kind + ":" + std::to_string(sv[0]));
  fossil::LoadDriverFromEnvironment();
  if (door_fd) *door_fd = sv[0];
  return sv[1];
}

}  // namespace line_test
