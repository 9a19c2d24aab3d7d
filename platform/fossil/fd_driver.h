// The FOSSIL driver over host descriptors, shared by the stdio, socket,
// telnet and serial drivers: output is buffered in blocks and written with
// non-blocking writes, input is read ahead into a buffer, and every wait
// blocks in poll through the door's clock with a bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fossil/charset.h"
#include "platform/fossil/int14.h"
#include "platform/fossil/line_end.h"

namespace fossil {

class FdDriver : public Driver {
 public:
  static constexpr size_t kBlockSize = 4096;
  static constexpr int kDefaultWriteBoundMs = 60000;

  void Call(Registers& regs) override;
  void Flush() override;
  int InputFd() const override;
  bool InputBuffered() const override;
  bool CarrierGone() override;
  void LineHungUp() override;
  bool WaitForRoom(int timeout_ms) override;
  bool OutputTimedOut() override;
  std::vector<int> LineFds() const override;
  void SetCharset(Charset charset) override;
  ProbeResult ProbeCharset(int bound_ms, int late_ms) override;

 protected:
  FdDriver() = default;
  // Sets the descriptors of the line (may be called again, e.g. when a port
  // is opened).
  void Attach(LineEnd in, LineEnd out);
  // Hands bytes read from the line to the kit's input (a telnet driver
  // decodes its protocol first and passes the data bytes to AppendInput).
  virtual void Received(const uint8_t* data, size_t size);
  // Puts one byte on the line (a telnet driver escapes). Text from the door
  // reaches it after the character-set codec, the driver's own bytes (a
  // probe) directly.
  virtual void Encode(uint8_t c) { out_.push_back(static_cast<char>(c)); }
  // Init (0x1C/0x04) for a real port number; false: no such port.
  virtual bool OpenLine(uint16_t port) { return true; }
  // The modem's carrier, where the line has one (looked at with each poll).
  virtual bool CarrierLine() { return true; }
  // Room beyond the driver's own buffer (a serial output queue).
  virtual bool LineHasRoom() { return true; }
  virtual void SetFlowControl(uint8_t mode) {}

  // The caller's data bytes: a report is taken out while the probe or its
  // late window is on, the rest decoded from the caller's character set.
  void AppendInput(const uint8_t* data, size_t size);
  void AppendInput(const std::string& bytes) {
    AppendInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  void QueueRaw(const std::string& bytes) { out_ += bytes; }
  std::string& OutBuffer() { return out_; }
  void MarkHungUp() { hung_up_ = true; }
  // Reads what has already arrived on the line (a zero-timeout look).
  void LookAtLine() {
    poll_armed_ = true;
    PollInput();
  }
  int in_fd() const { return in_.fd(); }
  int out_fd() const { return out_end_.fd(); }

 private:
  uint16_t StatusBits();
  // Looks at the line once (zero timeout) when a wait or flush came since
  // the last look: reads what arrived and notices a hang-up.
  void PollInput();
  void ReadInput(short revents);
  bool HasRoom();
  // Writes what the line takes now, without waiting.
  void WriteSome();
  // Waits, at most timeout_ms and never past the write bound counted from
  // the last byte the line took, until the buffer holds fewer than `target`
  // bytes (and, with line_room, until the line has room too). True when
  // reached or the line hung up (output is then dropped).
  bool DrainTo(size_t target, bool line_room, int timeout_ms);
  // Output has waited the whole write bound since the line last took a byte.
  bool BoundOver();
  // One byte of the door's text through the character-set codec.
  void Transmit(uint8_t c);
  // Data bytes decoded from the caller's character set into the input.
  void DecodeInput(const uint8_t* data, size_t size);
  // Ends the late window for a report once it is over.
  void EndLateWindow(bool always);

  LineEnd in_;
  LineEnd out_end_;
  std::string in_buffer_;
  size_t in_pos_ = 0;
  std::string out_;
  bool hung_up_ = false;
  bool carrier_ = true;
  // When the line last took a byte of output that was waiting (or, when none
  // had been taken yet, when the output began to wait); -1: nothing waits.
  int64_t taken_ms_ = -1;
  mutable bool poll_armed_ = true;   // the status call may look at the line once
  // How long a transmit or flush waits for a caller who is not reading.
  int write_bound_ms_ = kDefaultWriteBoundMs;

  Charset charset_ = Charset::kCp437;
  Utf8Decoder decoder_;
  ReportFilter reports_;
  bool filtering_ = false;    // reports are taken out of the keys
  bool probing_ = false;      // keys are kept until the set is known
  std::string probe_keys_;    // keys typed during the probe, undecoded
  int64_t filter_until_ = 0;  // end of the late window (monotonic ms)
};

// Zero-timeout looks for caller input so far (a test seam for the buffering).
long LineInputPolls();

// The drivers VX_FOSSIL can name. Each returns nullptr when its line cannot
// be set up.
std::unique_ptr<FdDriver> MakeStdioDriver();
std::unique_ptr<FdDriver> MakeSocketDriver(int fd);
std::unique_ptr<FdDriver> MakeTelnetDriver(int fd);
std::unique_ptr<FdDriver> MakeSerialDriver();
// A serial line the host opened and handed over as descriptor fd (a
// DOOR32.SYS comm type 1 handle): used whatever port the door opens, and
// left open and connected at the end.
std::unique_ptr<FdDriver> MakeSerialDriverOn(int fd);
// A connect-back TCP socket to ADDRESS (PORT, HOST:PORT or [IPv6]:PORT),
// connected when the port is opened; nullptr for an address of no form.
// The name look-up and the connect together may take bound_ms.
constexpr int kConnectBoundMs = 5000;
std::unique_ptr<FdDriver> MakeConnectDriver(const std::string& address,
                                            int bound_ms = kConnectBoundMs);

}  // namespace fossil
