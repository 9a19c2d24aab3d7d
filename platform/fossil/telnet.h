// The telnet layer of the caller's line, as a pure encoder/decoder with no
// I/O: what the door sends is escaped for the network virtual terminal, and
// what the caller's client sends is stripped of commands and negotiations
// before it reaches the door as keys.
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
constexpr uint8_t kOptSga = 3;  // suppress go-ahead
}  // namespace telnet

class TelnetCodec {
 public:
  // What the door says when the connection starts: it echoes, and both
  // sides suppress go-ahead (character at a time).
  static std::string Greeting();

  // Appends byte c as it goes on the wire: 0xFF doubled, a CR that is not
  // followed by LF sent as CR NUL.
  void Encode(uint8_t c, std::string& wire);

  // Decodes bytes from the wire. The caller's data bytes are appended to
  // keys; answers to the client's negotiation requests are appended to
  // replies (raw wire bytes, to be sent as they are). A sequence cut between
  // two calls carries over to the next.
  void Decode(const uint8_t* data, size_t size, std::string& keys, std::string& replies);

 private:
  enum class State { kData, kCr, kIac, kOption, kSub, kSubIac };
  void Command(uint8_t b, std::string& keys);  // the byte after IAC
  void Negotiate(uint8_t verb, uint8_t option, std::string& replies);

  State state_ = State::kData;
  uint8_t verb_ = 0;
  bool encode_after_cr_ = false;
};

}  // namespace fossil
