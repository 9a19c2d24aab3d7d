// The telnet layer of the caller's line, as a pure encoder/decoder with no
// I/O: what the door sends is escaped for the network virtual terminal, and
// what the caller's client sends is stripped of commands and negotiations
// before it reaches the door as keys. The decoder is a table-driven state
// machine over byte classes, so every state/byte pair has one defined step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fossil {

namespace telnet {
constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;
constexpr uint8_t kOptEcho = 1;
constexpr uint8_t kOptSga = 3;    // suppress go-ahead
constexpr uint8_t kOptNaws = 31;  // negotiate about window size (RFC 1073)
// A sub-negotiation longer than this is taken as broken and abandoned, so an
// SB that never ends cannot swallow the caller's keys for good. The only one
// the door reads is the client's window size (four bytes).
constexpr size_t kMaxSubnegotiation = 512;
}  // namespace telnet

class TelnetCodec {
 public:
  TelnetCodec();

  // What the door says when the connection starts: it echoes, both sides
  // suppress go-ahead (character at a time), and the client is asked for its
  // window size. The codec counts these offers as made, so the client's
  // agreement gets no second answer.
  std::string Greeting();

  // Appends byte c as it goes on the wire: 0xFF doubled, a CR that is not
  // followed by LF sent as CR NUL.
  void Encode(uint8_t c, std::string& wire);

  // Decodes bytes from the wire. The caller's data bytes are appended to
  // keys; answers to the client's negotiation requests are appended to
  // replies (raw wire bytes, to be sent as they are). A sequence cut between
  // two calls carries over to the next.
  void Decode(const uint8_t* data, size_t size, std::string& keys, std::string& replies);

  // The options in force (for tests and the driver's own use).
  bool WeEcho() const { return ours_[telnet::kOptEcho] == Option::kYes; }
  bool WeSuppressGoAhead() const { return ours_[telnet::kOptSga] == Option::kYes; }
  bool ClientSuppressesGoAhead() const { return theirs_[telnet::kOptSga] == Option::kYes; }
  // The client's window as its last NAWS report gave it; 0 when none came.
  int WindowRows() const { return window_rows_; }
  int WindowColumns() const { return window_cols_; }

  enum class State : uint8_t { kData, kCr, kIac, kOption, kSub, kSubIac, kCount };

 private:
  // Where an option stands on one side: off, on, or asked for by us and not
  // yet answered.
  enum class Option : uint8_t { kNo, kYes, kWantYes };
  void Negotiate(uint8_t verb, uint8_t option, std::string& replies);
  void SubByte(uint8_t b);
  void SubEnd();

  State state_ = State::kData;
  uint8_t verb_ = 0;
  size_t sub_length_ = 0;
  uint8_t sub_data_[5] = {};  // the option byte and the first four data bytes
  bool encode_after_cr_ = false;
  Option ours_[256];    // options the door performs (WILL/WONT from us)
  Option theirs_[256];  // options the client performs (DO/DONT from us)
  int window_rows_ = 0;
  int window_cols_ = 0;
};

}  // namespace fossil
