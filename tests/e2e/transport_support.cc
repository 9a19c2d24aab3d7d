// Helpers of the transport and host set-up tests.
#include "e2e/transport_support.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace e2e {

// Supports the transport tests with drop-file text, a scripted call, a loopback port that refuses
// connections and a comparable picture of a directory tree. The tests write Text() into the BBS
// tree before the door starts, then hand the same minutes string to RunViewerCall, so the header
// check depends on the two agreeing.
std::string Door32File::Text() const {
  std::string out;
  for (const std::string* line : {&comm_type, &handle, &baud, &bbs_name, &record, &real_name,
                                  &alias, &security, &minutes, &emulation, &node}) {
    out += *line + line_end;
  }
  return out;
}

::testing::AssertionResult RunViewerCall(Door& door, const std::string& name,
                                         const std::string& minutes) {
  if (!door.RunSteps(
          {{"[M] for more choices", "2"}, {"Topic number 2 ", "\r"}, {"[T] for Topics", ""}})) {
    return ::testing::AssertionFailure() << "the viewer did not come";
  }
  const CallerScreen& screen = door.caller().screen();
  const std::string header = screen.RowTrimmed(1);
  const std::string expected = name + " at 38400 baud";
  // The minutes the drop file gave, or one less when a clock minute turned
  // during the call.
  bool time_ok = false;
  // With minutes "37", a header ending in 37 or 36 passes; stoi throws if the string does not
  // start with a number.
  for (int off : {0, 1}) {
    std::string left = std::to_string(std::stoi(minutes) - off);
    // Right-aligns the number in three columns: "37" gets one pad space, giving "Time:  37". The
    // size test keeps the unsigned subtraction from wrapping on longer numbers.
    std::string time = "Time: " + std::string(left.size() < 3 ? 3 - left.size() : 0, ' ') + left;
    // The length test must come first: on a shorter header the subtraction would wrap and compare
    // would throw.
    time_ok = time_ok || (header.size() >= time.size() &&
                          header.compare(header.size() - time.size(), time.size(), time) == 0);
  }
  if (header.compare(0, expected.size(), expected) != 0 || !time_ok) {
    return ::testing::AssertionFailure() << "viewer header \"" << header << "\", expected \""
                                         << expected << "\" and the time left from " << minutes;
  }
  if (!door.RunSteps({{"", "T"},
                      {"[M] for more choices", "E"},
                      {"Are you sure", "Y"},
                      {"Returning to ", ""}})) {
    return ::testing::AssertionFailure() << "the call did not end";
  }
  return ::testing::AssertionSuccess();
}

int UnusedPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still zero here, so bind lets the kernel pick a free port and getsockname reads it
  // back.
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);  // bound, never listening, now closed: a connect is refused
  return ntohs(a.sin_port);
}

namespace {

// Recurses depth first, recording paths relative to the root so that snapshots compare by content.
void Walk(const std::string& root, const std::string& relative, std::vector<std::string>* out) {
  DIR* d = opendir((root + "/" + relative).c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    // Following these two entries would make the recursion loop.
    if (n == "." || n == "..") continue;
    const std::string rel = relative.empty() ? n : relative + "/" + n;
    struct stat st;
    if (stat((root + "/" + rel).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // The trailing slash marks a directory, so even an empty one shows in the snapshot.
      out->push_back(rel + "/");
      Walk(root, rel, out);
    } else {
      std::ifstream in(root + "/" + rel, std::ios::binary);
      out->push_back(
          rel + "=" +
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
  }
  closedir(d);
}

}  // namespace

std::vector<std::string> TreeWithContents(const BbsFixture& bbs) {
  std::vector<std::string> out;
  Walk(bbs.root(), "", &out);
  // readdir promises no order; sorting lets two snapshots be compared with ==.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace e2e
