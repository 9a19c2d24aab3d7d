// The connect-back driver: the host waits on a TCP port for the door, then
// bridges that connection to the caller and does the telnet work itself, so
// the bytes pass as they are. The connection is made when the door opens
// its port, within a bound (kConnectBoundMs) for the name look-up and the connect
// together; a refused, timed-out or later lost connection reads as no
// carrier.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos/signals.h"
#include "platform/fossil/connect_address.h"
#include "platform/fossil/fd_driver.h"

namespace fossil {
namespace {

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits in poll until fd is ready for `events` or the deadline passes; a
// signal that ends the door ends the wait too. True when ready.
bool WaitReady(int fd, short events, int64_t deadline) {
  for (;;) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR || dos::PendingTermination()) return false;
  }
}

// The look-up's notice: one byte on the pipe whose write end it carries.
void LookupDone(union sigval value) {
  const char byte = 1;
  ssize_t n = write(value.sival_int, &byte, 1);
  (void)n;
}

// A name look-up bounded by the deadline: a numeric address needs none;
// a name is looked up in the background (getaddrinfo_a) while the door
// waits in poll on a pipe the look-up writes to when it is done. A look-up
// that outlives the bound is abandoned.
addrinfo* Resolve(const ConnectAddress& address, int64_t deadline, std::string* problem) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  const std::string port = std::to_string(address.port);
  addrinfo* result = nullptr;
  if (getaddrinfo(address.host.c_str(), port.c_str(), &hints, &result) == 0) return result;

  int notice[2];
  if (pipe2(notice, O_CLOEXEC | O_NONBLOCK) != 0) {
    *problem = "no pipe for the name look-up";
    return nullptr;
  }
  struct Request {
    std::string host, port;
    addrinfo hints{};
    gaicb cb{};
  };
  Request* request = new Request{address.host, port, {}, {}};
  request->hints.ai_family = AF_UNSPEC;
  request->hints.ai_socktype = SOCK_STREAM;
  request->hints.ai_flags = AI_NUMERICSERV;
  request->cb.ar_name = request->host.c_str();
  request->cb.ar_service = request->port.c_str();
  request->cb.ar_request = &request->hints;
  gaicb* list[1] = {&request->cb};
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD;
  event.sigev_notify_function = LookupDone;
  event.sigev_value.sival_int = notice[1];
  if (getaddrinfo_a(GAI_NOWAIT, list, 1, &event) != 0) {
    close(notice[0]);
    close(notice[1]);
    delete request;
    *problem = "the name look-up could not start";
    return nullptr;
  }
  if (!WaitReady(notice[0], POLLIN, deadline)) {
    // Still running (or done just now, its notice on the way): it keeps
    // its request and both ends of the pipe, so no descriptor number it
    // writes to can be reused.
    gai_cancel(&request->cb);
    *problem = "the name look-up took too long";
    return nullptr;
  }
  close(notice[0]);
  close(notice[1]);
  const int status = gai_error(&request->cb);
  if (status != 0) {
    *problem = std::string("unknown host: ") + gai_strerror(status);
    delete request;
    return nullptr;
  }
  result = request->cb.ar_result;
  delete request;
  return result;
}

// One connection attempt to one address, within the deadline; the
// descriptor, or -1 with *error set.
int ConnectTo(const addrinfo& ai, int64_t deadline, int* error) {
  int fd = socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  if (connect(fd, ai.ai_addr, ai.ai_addrlen) == 0) return fd;
  if (errno != EINPROGRESS && errno != EINTR) {
    *error = errno;
    close(fd);
    return -1;
  }
  if (!WaitReady(fd, POLLOUT, deadline)) {
    *error = ETIMEDOUT;
    close(fd);
    return -1;
  }
  int so_error = 0;
  socklen_t len = sizeof so_error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len) != 0) so_error = errno;
  if (so_error != 0) {
    *error = so_error;
    close(fd);
    return -1;
  }
  return fd;
}

class ConnectDriver : public FdDriver {
 public:
  ConnectDriver(const ConnectAddress& address, int bound_ms)
      : address_(address), bound_ms_(bound_ms) {
    Attach(LineEnd(), LineEnd());  // no line (and no carrier) until the port is opened
  }
  ~ConnectDriver() override {
    Flush();
    Attach(LineEnd(), LineEnd());
    if (fd_ >= 0) close(fd_);
  }
  std::string Problem() const override { return problem_; }

 protected:
  // The first open of a real port connects; a failed connection still
  // answers as a driver, so the door sees no carrier and ends with code 1.
  bool OpenLine(uint16_t port) override {
    if (tried_) return true;
    tried_ = true;
    const int64_t deadline = NowMs() + bound_ms_;
    addrinfo* list = Resolve(address_, deadline, &problem_);
    int error = ECONNREFUSED;
    for (addrinfo* ai = list; ai && fd_ < 0; ai = ai->ai_next) {
      fd_ = ConnectTo(*ai, deadline, &error);
    }
    if (list) freeaddrinfo(list);
    if (fd_ < 0) {
      if (problem_.empty()) problem_ = std::strerror(error);
      problem_ = "No connection to " + Shown() + ": " + problem_;
      return true;
    }
    Attach(LineEnd(fd_, false), LineEnd(fd_, true));
    return true;
  }

 private:
  std::string Shown() const {
    const bool v6 = address_.host.find(':') != std::string::npos;
    return (v6 ? "[" + address_.host + "]" : address_.host) + ":" + std::to_string(address_.port);
  }

  ConnectAddress address_;
  int bound_ms_;
  bool tried_ = false;
  int fd_ = -1;
  std::string problem_;
};

}  // namespace

std::unique_ptr<FdDriver> MakeConnectDriver(const std::string& address, int bound_ms) {
  ConnectAddress parsed;
  if (!ParseConnectAddress(address, &parsed)) return nullptr;
  return std::make_unique<ConnectDriver>(parsed, bound_ms);
}

}  // namespace fossil
