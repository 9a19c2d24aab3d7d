// The buffered, non-blocking FOSSIL driver over host descriptors. Status
// calls answer from what was already read and look at the line at most once
// between two waits or flushed blocks, so a page of output costs a handful of
// system calls instead of several per character.
#include "platform/fossil/fd_driver.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>

#include "platform/dos/clock.h"
#include "platform/dos/signals.h"

namespace fossil {
namespace {

long g_input_polls = 0;

// How long a wait for room sleeps when the line reports it takes more but
// its output queue is still over the driver's limit.
constexpr int kQueueTickMs = 10;

constexpr uint16_t kStatusOutputEmpty = 0x4000;  // AH bit 6
constexpr uint16_t kTransmitTimeout = 0x8000;     // AH bit 7

}  // namespace

long LineInputPolls() { return g_input_polls; }

void FdDriver::Attach(LineEnd in, LineEnd out) {
  in_ = std::move(in);
  out_end_ = std::move(out);
  hung_up_ = in_.fd() < 0 || out_end_.fd() < 0;
  carrier_ = true;
  poll_armed_ = true;
}

int FdDriver::InputFd() const { return hung_up_ ? -1 : in_.fd(); }

std::vector<int> FdDriver::LineFds() const {
  std::vector<int> fds;
  for (int fd : {in_.fd(), out_end_.fd()}) {
    if (fd >= 0) fds.push_back(fd);
  }
  return fds;
}

bool FdDriver::InputBuffered() const {
  // A wait is looking: the next status call may look at the line again.
  poll_armed_ = true;
  return in_pos_ < in_buffer_.size();
}

bool FdDriver::CarrierGone() {
  // A wait is looking: the status call may look at the line again.
  poll_armed_ = true;
  return Driver::CarrierGone();
}

void FdDriver::LineHungUp() {
  MarkHungUp();
  out_.clear();  // nobody is there to take it
}

void FdDriver::Received(const uint8_t* data, size_t size) {
  AppendInput(data, size);
}

void FdDriver::DecodeInput(const uint8_t* data, size_t size) {
  if (charset_ == Charset::kUtf8) {
    decoder_.Decode(data, size, in_buffer_);
  } else {
    in_buffer_.append(reinterpret_cast<const char*>(data), size);
  }
}

void FdDriver::AppendInput(const uint8_t* data, size_t size) {
  EndLateWindow(false);
  if (!filtering_) {
    DecodeInput(data, size);
    return;
  }
  std::string keys;
  reports_.Feed(data, size, keys);
  if (probing_) {
    probe_keys_ += keys;
  } else {
    DecodeInput(reinterpret_cast<const uint8_t*>(keys.data()), keys.size());
  }
}

void FdDriver::EndLateWindow(bool always) {
  if (!filtering_ || probing_) return;
  if (!always && dos::CurrentClock().MonotonicMs() < filter_until_) return;
  filtering_ = false;
  std::string keys;
  reports_.Release(keys);
  DecodeInput(reinterpret_cast<const uint8_t*>(keys.data()), keys.size());
}

void FdDriver::Transmit(uint8_t c) {
  if (charset_ == Charset::kCp437) {
    Encode(c);
    return;
  }
  for (char b : Utf8ForCaller(c)) Encode(static_cast<uint8_t>(b));
}

void FdDriver::SetCharset(Charset charset) {
  charset_ = charset;
  decoder_ = Utf8Decoder();
}

ProbeResult FdDriver::ProbeCharset(int bound_ms, int late_ms) {
  ProbeResult result;
  EndLateWindow(true);
  if (hung_up_) return result;
  dos::Clock& clock = dos::CurrentClock();
  reports_ = ReportFilter();
  filtering_ = probing_ = true;
  probe_keys_.clear();
  for (const char* p = kProbeBytes; *p; ++p) Encode(static_cast<uint8_t>(*p));
  const int64_t start = clock.MonotonicMs();
  const int64_t deadline = start + bound_ms;
  // A caller who floods the line meanwhile is not read without end: past a
  // block of kept keys the probe gives up (and the late window is on).
  while (!hung_up_ && reports_.Reports() == 0 && !dos::PendingTermination() &&
         probe_keys_.size() < kBlockSize) {
    WriteSome();
    if (hung_up_) break;
    const int64_t left = deadline - clock.MonotonicMs();
    if (left <= 0) break;
    pollfd p[2] = {{in_.fd(), POLLIN, 0},
                   {out_end_.fd(), static_cast<short>(out_.empty() ? 0 : POLLOUT), 0}};
    const int r = clock.Poll(p, 2, static_cast<int>(left));
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && (p[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
      ReadInput(p[0].revents);
    }
  }
  const int64_t now = clock.MonotonicMs();
  result.waited_ms = static_cast<int>(now - start);
  probing_ = false;
  if (reports_.Reports() > 0) {
    result.column = reports_.Column();
    // After CR the cursor is in column 1: a UTF-8 terminal shows one glyph.
    if (result.column == 2) result.charset = Charset::kUtf8;
    filtering_ = false;
    reports_.Release(probe_keys_);
  } else {
    filter_until_ = now + late_ms;
  }
  SetCharset(result.charset);
  for (const char* p = kProbeWipe; *p; ++p) Encode(static_cast<uint8_t>(*p));
  std::string kept;
  kept.swap(probe_keys_);
  DecodeInput(reinterpret_cast<const uint8_t*>(kept.data()), kept.size());
  WriteSome();
  poll_armed_ = true;
  return result;
}

void FdDriver::PollInput() {
  if (!poll_armed_ || hung_up_) return;
  poll_armed_ = false;
  carrier_ = CarrierLine();
  if (in_buffer_.size() - in_pos_ >= kBlockSize) return;  // enough read ahead
  pollfd p{in_.fd(), POLLIN, 0};
  ++g_input_polls;
  if (dos::CurrentClock().Poll(&p, 1, 0) <= 0) return;
  if (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) ReadInput(p.revents);
}

void FdDriver::ReadInput(short revents) {
  if (in_pos_ == in_buffer_.size() || in_pos_ >= kBlockSize) {
    in_buffer_.erase(0, in_pos_);
    in_pos_ = 0;
  }
  uint8_t buf[kBlockSize];
  long n = in_.Read(buf, sizeof buf);
  if (n > 0) {
    Received(buf, static_cast<size_t>(n));
  } else if (n == 0) {
    MarkHungUp();  // end of file: the caller is gone
  } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
    MarkHungUp();  // EIO from a pty whose master closed, ECONNRESET, ...
  } else if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
    MarkHungUp();
  }
}

bool FdDriver::HasRoom() { return hung_up_ || (out_.size() < kBlockSize && LineHasRoom()); }

uint16_t FdDriver::StatusBits() {
  uint16_t ax = 0;
  if (in_pos_ < in_buffer_.size()) ax |= kStatusCharWaiting;
  if (HasRoom()) ax |= kStatusRoom;
  if (out_.empty()) ax |= kStatusOutputEmpty;
  if (!hung_up_ && carrier_) ax |= kStatusCarrier;
  return ax;
}

void FdDriver::WriteSome() {
  const int64_t now = dos::CurrentClock().MonotonicMs();
  if (!out_.empty() && taken_ms_ < 0) taken_ms_ = now;  // the output begins to wait
  size_t done = 0;
  while (done < out_.size() && !hung_up_) {
    long n = out_end_.Write(reinterpret_cast<const uint8_t*>(out_.data()) + done,
                            out_.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      MarkHungUp();  // EPIPE, ECONNRESET, EIO: nobody is there any more
    }
  }
  if (hung_up_) {
    out_.clear();
  } else {
    out_.erase(0, done);
  }
  if (done > 0) taken_ms_ = now;
  if (out_.empty()) taken_ms_ = -1;
}

bool FdDriver::BoundOver() {
  return taken_ms_ >= 0 && dos::CurrentClock().MonotonicMs() - taken_ms_ >= write_bound_ms_;
}

bool FdDriver::OutputTimedOut() {
  if (hung_up_) return false;
  WriteSome();
  return BoundOver();
}

bool FdDriver::DrainTo(size_t target, bool line_room, int timeout_ms) {
  dos::Clock& clock = dos::CurrentClock();
  const int64_t end = clock.MonotonicMs() + timeout_ms;
  for (;;) {
    WriteSome();
    if (hung_up_) return true;
    if (out_.size() < target && (!line_room || LineHasRoom())) return true;
    // One bound from the last byte taken, whichever wait is running: a
    // flush that ran it out leaves none for the transmit after it.
    const int64_t deadline = taken_ms_ >= 0 ? std::min(end, taken_ms_ + write_bound_ms_) : end;
    const int64_t left = deadline - clock.MonotonicMs();
    if (left <= 0) return false;
    // A signal that came in since the last poll was not seen by it (the
    // wake-up pipe is not watched here): the door is being ended.
    if (dos::PendingTermination()) return false;
    pollfd p{out_end_.fd(), POLLOUT, 0};
    int r = clock.Poll(&p, 1, static_cast<int>(left));
    if (r < 0) {
      if (errno != EINTR) {
        MarkHungUp();
        return true;
      }
      if (dos::PendingTermination()) return false;  // the door is being ended
      continue;
    }
    if (r > 0 && (p.revents & (POLLNVAL | POLLERR | POLLHUP)) && !(p.revents & POLLOUT)) {
      // Nobody can take output any more; waiting on would only see the same
      // answer again at once.
      MarkHungUp();
      return true;
    }
    if (r > 0 && (p.revents & POLLOUT) && out_.empty()) {
      if (!line_room || LineHasRoom()) return true;
      // The line takes bytes but its queue is over our limit: look again
      // after a tick instead of asking a ready descriptor in a loop.
      clock.Poll(nullptr, 0, static_cast<int>(std::min<int64_t>(left, kQueueTickMs)));
    }
  }
}

void FdDriver::Flush() {
  poll_armed_ = true;
  if (out_.empty()) return;
  DrainTo(1, false, write_bound_ms_);
}

bool FdDriver::WaitForRoom(int timeout_ms) {
  poll_armed_ = true;
  if (HasRoom()) return true;
  DrainTo(kBlockSize, true, timeout_ms);
  return HasRoom();
}

void FdDriver::Call(Registers& regs) {
  // A SIGHUP from the BBS is the modem's hang-up: the carrier is gone and
  // nothing more is sent (the exit path must not wait on a dead line).
  if (!hung_up_ && dos::PendingTermination() == SIGHUP) {
    MarkHungUp();
    out_.clear();
  }
  if (filtering_) EndLateWindow(false);
  switch (regs.ah()) {
    case 0x1C:
    case 0x04:
      // DX = 0x00FF names no port: it only asks whether a driver is there.
      poll_armed_ = true;
      if (regs.dx == 0x00FF || OpenLine(regs.dx)) regs.ax = kSignature;
      break;
    case 0x1D:
    case 0x05:
      Flush();
      break;
    case 0x03:
      PollInput();
      regs.ax = StatusBits();
      break;
    case 0x02:
      if (in_pos_ >= in_buffer_.size()) PollInput();
      if (in_pos_ < in_buffer_.size()) {
        regs.ax = static_cast<uint8_t>(in_buffer_[in_pos_++]);
      } else {
        regs.ax = 0;
      }
      break;
    case 0x01: {
      if (!hung_up_ && out_.size() >= kBlockSize) {
        // No room: the kit did not wait for it (OUTBUFF) or could not get
        // it. Wait for the caller, at most what is left of the bound.
        DrainTo(kBlockSize, false, write_bound_ms_);
        if (!hung_up_ && out_.size() >= kBlockSize) {
          regs.ax = static_cast<uint16_t>(StatusBits() | kTransmitTimeout);
          break;
        }
      }
      if (!hung_up_) {
        Transmit(regs.al());
        if (out_.size() >= kBlockSize) {
          WriteSome();
          poll_armed_ = true;  // a block went out: the line may be looked at again
        }
      }
      regs.ax = StatusBits();
      break;
    }
    case 0x0F:
      SetFlowControl(regs.al());
      break;
    default:
      break;
  }
}

}  // namespace fossil
