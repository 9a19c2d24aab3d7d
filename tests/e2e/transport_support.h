// Helpers of the transport and host set-up tests: a DOOR32.SYS as a host
// writes it, the call that checks the viewer header, a port nobody listens
// on, and a snapshot of a BBS tree.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {

// DOOR32.SYS, line by line (the caller's alias is what the door shows).
struct Door32File {
  std::string comm_type = "2";  // 0 local, 1 serial, 2 telnet
  std::string handle = "3";
  std::string baud = "38400";
  std::string bbs_name = "Harbour Lights BBS";
  std::string record = "12";
  std::string real_name = "Nora Owlsley";
  std::string alias = "Night Owl";
  std::string security = "100";
  std::string minutes = "37";
  std::string emulation = "1";  // ANSI
  std::string node = "1";
  std::string line_end = "\r\n";  // "\n" as hosts write it for native programs
  std::string Text() const;
};

// The typical call, checking in the viewer that its header names the caller
// ("NAME at 38400 baud", no city) and shows the minutes left.
::testing::AssertionResult RunViewerCall(Door& door, const std::string& name,
                                         const std::string& minutes);

// A loopback TCP port that was free a moment ago and has no listener.
int UnusedPort();

// Every file and directory under the BBS root with its bytes, sorted.
std::vector<std::string> TreeWithContents(const BbsFixture& bbs);

}  // namespace e2e
