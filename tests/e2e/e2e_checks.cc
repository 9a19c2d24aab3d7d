// Shared end-to-end checks: exit messages, the typical call's header, the
// BBS's record after the run.
#include "e2e/e2e_checks.h"

#include <strings.h>

#include <cstdlib>

namespace e2e {

// The index is the exit code that EndedWith takes as message_code, so the order of the entries
// must not change. The process status may differ from it: the tests expect status 0 with messages
// 7 and 8.
const char* const kExitMessages[9] = {
    "\xFE Normal Termination",
    "\xFE Carrier Lost",
    "\xFE Time Limit Exceeded",
    "\xFE User has fallen asleep at Keyboard",
    "\xFE Dorinfo1.Def file not found",
    "\xFE Exitinfo.BBS File not found",
    "\xFE Directory read/Change error",
    "\xFE CTS Timeout",
    "\xFE Configuration or Data File Error",
};

// The script is split at its third step: its text is awaited with nothing to send, so the viewer
// is still on the screen when row 1 is read. Only then does the held-back key go out and the rest
// of the steps run. A failure comes back as text in place of the header, which makes HeaderShows
// fail and print it.
std::string TypicalCallHeader(Door& door) {
  const std::vector<Step> steps = TypicalCall();
  if (!door.RunSteps({steps[0], steps[1], {steps[2].wait_for, ""}})) return "(no viewer)";
  const std::string header = door.caller().screen().RowTrimmed(1);
  door.caller().Send(steps[2].send);
  if (!door.RunSteps({steps.begin() + 3, steps.end()})) return "(no ending): " + header;
  return header;
}

::testing::AssertionResult LocalTypicalCall(Door& door, std::string* header) {
  // Where the next search starts in the door's output. It only moves forward, so text that
  // answered one step cannot answer a later one.
  size_t at = 0;
  for (const Step& step : TypicalCall()) {
    const bool seen = door.Pump(
        [&] {
          const size_t found = door.out().find(step.wait_for, at);
          if (found == std::string::npos) return false;
          // Step past the match: a 5-character prompt found at 100 leaves the next search starting
          // at 105.
          at = found + step.wait_for.size();
          return true;
        },
        kDefaultTimeoutMs);
    if (!seen) return ::testing::AssertionFailure() << step.wait_for << "\n" << door.Describe();
    // Read the row before this step's keys are sent, as they may change the screen.
    if (step.wait_for == "[T] for Topics") *header = door.local_screen().RowTrimmed(1);
    if (!step.send.empty()) door.SendLocalKeys(step.send);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult HeaderShows(const std::string& header, const std::string& start,
                                       const std::vector<int>& minutes) {
  // A header shorter than the expected start compares unequal and fails here too.
  if (header.compare(0, start.size(), start) != 0)
    return ::testing::AssertionFailure() << "header: " << header;
  for (int m : minutes) {
    const std::string left = std::to_string(m);
    // The padding fills three columns: 9 is sought as two spaces and "9", 45 as one space and
    // "45". Values must have at most three characters, since the subtraction is unsigned.
    if (header.find("Time: " + std::string(3 - left.size(), ' ') + left) != std::string::npos)
      return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "header: " << header;
}

::testing::AssertionResult EndedWith(Door& door, const ExitStatus& status, int process_code,
                                     int message_code) {
  if (!status.exited || status.code != process_code) {
    return ::testing::AssertionFailure() << "expected exit code " << process_code << ", got "
                                         << status.Describe() << "\n"
                                         << door.Describe();
  }
  // Under VX_LOCAL=raw the local channel is standard output; under none the
  // exit report goes to standard error.
  // Standard error is a log: its lines end in LF.
  const std::string& out = door.out().empty() ? door.err() : door.out();
  std::string message =
      std::string(kExitMessages[message_code]) + (door.out().empty() ? "\n" : "\r\n");
  // Searching from the end picks the last occurrence, and the reset is then sought backwards from
  // there.
  size_t at = out.rfind(message);
  if (at == std::string::npos) {
    return ::testing::AssertionFailure() << "no local message \"" << kExitMessages[message_code]
                                         << "\"\n"
                                         << door.Describe();
  }
  // The colour reset goes to the local channel, which only VX_LOCAL=raw
  // captures.
  size_t reset = out.rfind("\x1b[0m", at);
  if (!door.out().empty() && reset == std::string::npos) {
    return ::testing::AssertionFailure()
           << "the exit handler's colour reset did not come before the message\n"
           << door.Describe();
  }
  return ::testing::AssertionSuccess();
}

std::string Ra004AfterRoundTrip(const std::string& original) {
  // The way back is built on the BBS's saved record, so even what the 1.xx
  // layout cannot carry (bytes 453-474, the bytes after the characters of
  // the login time and date) comes back as the BBS wrote it.
  return original;
}

::testing::AssertionResult BbsRecordRestored(const BbsFixture& bbs, const std::string& original,
                                             const std::string& name) {
  std::string now = bbs.Read("bbs/" + name);
  // Tested before the sizes, so that a lost file is reported as gone and not as a wrong length.
  if (!bbs.Exists("bbs/" + name)) {
    return ::testing::AssertionFailure() << "bbs/" << name << " is gone";
  }
  std::string expected = original.size() == kExitInfoRa004 ? Ra004AfterRoundTrip(original) : original;
  // Equal sizes also let the loop below index both strings with one counter.
  if (now.size() != expected.size()) {
    return ::testing::AssertionFailure() << "bbs/" << name << " is " << now.size()
                                         << " bytes, the BBS wrote " << original.size();
  }
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i] != expected[i]) {
      // The casts print bytes as 0 to 255; with a signed char, 0xFE would show as -2 and not 254.
      return ::testing::AssertionFailure()
             << "bbs/" << name << " differs first at byte " << i << ": "
             << int(static_cast<unsigned char>(now[i])) << " instead of "
             << int(static_cast<unsigned char>(expected[i]));
    }
  }
  for (const std::string& entry : bbs.List("bbs")) {
    if (strcasecmp(entry.c_str(), "exitinfo.ra0") == 0 ||
        strcasecmp(entry.c_str(), "exitinfo.qck") == 0) {
      return ::testing::AssertionFailure() << "the saved copy bbs/" << entry << " was left behind";
    }
    // The record's own name must match in exact case, so a second spelling of it counts as left
    // behind. Another drop file, such as DORINFO3.DEF, fails here as well.
    if (entry != name && strcasecmp(entry.c_str(), "dorinfo1.def") != 0 &&
        strcasecmp(entry.c_str(), "door.sys") != 0) {
      return ::testing::AssertionFailure() << "bbs/" << entry << " was left behind";
    }
  }
  return ::testing::AssertionSuccess();
}

// The shell's status is 0 only when it finds the command.
bool HaveFaketime() { return system("command -v faketime >/dev/null 2>&1") == 0; }

// Meant for DoorOptions::prefix. A speed of 60 gives "+0 x60", so a minute of the door's clock
// passes in one second.
std::vector<std::string> SpedUpClock(int speed) {
  return {"faketime", "-f", "+0 x" + std::to_string(speed)};
}

std::string LongLines(const std::string& prefix, int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    std::string line = prefix + " line " + std::to_string(i) + " ";
    while (line.size() < 250) line += static_cast<char>('a' + line.size() % 26);
    // With CR LF a padded line takes 252 bytes, so 100 lines make 25,200.
    out += line + "\r\n";
  }
  return out;
}

}  // namespace e2e
