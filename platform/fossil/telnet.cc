// Telnet encoding and decoding for the caller's line. The door offers to
// echo and to suppress go-ahead; any other option either side asks for is
// refused. Requests that only confirm what is already agreed get no answer,
// so two telnet ends can never talk each other into a loop.
#include "platform/fossil/telnet.h"

namespace fossil {

using namespace telnet;

std::string TelnetCodec::Greeting() {
  const char bytes[] = {static_cast<char>(kIac), static_cast<char>(kWill), kOptEcho,
                        static_cast<char>(kIac), static_cast<char>(kWill), kOptSga,
                        static_cast<char>(kIac), static_cast<char>(kDo),   kOptSga};
  return std::string(bytes, sizeof bytes);
}

void TelnetCodec::Encode(uint8_t c, std::string& wire) {
  // A bare CR must be followed by NUL on a telnet line, or the client may
  // take it together with the next byte.
  if (encode_after_cr_ && c != '\n') wire.push_back('\0');
  encode_after_cr_ = c == '\r';
  wire.push_back(static_cast<char>(c));
  if (c == kIac) wire.push_back(static_cast<char>(kIac));
}

void TelnetCodec::Negotiate(uint8_t verb, uint8_t option, std::string& replies) {
  uint8_t answer = 0;
  switch (verb) {
    case kDo:  // the client asks us to do something
      if (option != kOptEcho && option != kOptSga) answer = kWont;
      break;
    case kWill:  // the client offers to do something
      if (option != kOptSga) answer = kDont;
      break;
    default:  // WONT and DONT: refusals and confirmations need no answer
      break;
  }
  if (answer == 0) return;
  replies.push_back(static_cast<char>(kIac));
  replies.push_back(static_cast<char>(answer));
  replies.push_back(static_cast<char>(option));
}

void TelnetCodec::Command(uint8_t b, std::string& keys) {
  if (b == kIac) {
    keys.push_back(static_cast<char>(kIac));
    state_ = State::kData;
  } else if (b >= kWill && b <= kDont) {
    verb_ = b;
    state_ = State::kOption;
  } else if (b == kSb) {
    state_ = State::kSub;
  } else {
    state_ = State::kData;  // NOP, GA, AYT, BRK and the like: dropped
  }
}

void TelnetCodec::Decode(const uint8_t* data, size_t size, std::string& keys,
                         std::string& replies) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    switch (state_) {
      case State::kCr:
        // CR NUL and CR LF are the telnet forms of a plain CR (Enter).
        state_ = State::kData;
        if (b == '\0' || b == '\n') break;
        [[fallthrough]];
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else {
          keys.push_back(static_cast<char>(b));
          if (b == '\r') state_ = State::kCr;
        }
        break;
      case State::kIac:
        Command(b, keys);
        break;
      case State::kOption:
        Negotiate(verb_, b, replies);
        state_ = State::kData;
        break;
      case State::kSub:
        if (b == kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        if (b == kSe) {
          state_ = State::kData;
        } else if (b == kIac) {
          state_ = State::kSub;  // an escaped 0xFF inside the sub-negotiation
        } else {
          // A sub-negotiation never closed: take this as a new command, so
          // a broken client cannot swallow everything that follows.
          Command(b, keys);
        }
        break;
    }
  }
}

}  // namespace fossil
