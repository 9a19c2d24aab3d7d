// Telnet encoding and decoding for the caller's line. The door offers to
// echo and to suppress go-ahead, and asks the client to suppress go-ahead;
// every other option either side asks for is refused. Option states follow
// the rule that a request for the state already in force gets no answer, so
// two telnet ends can never talk each other into a loop.
#include "platform/fossil/telnet.h"

namespace fossil {

using namespace telnet;

namespace {

// Byte classes of the decoder's table.
enum Class : uint8_t { kPlain, kCrByte, kNulByte, kLfByte, kIacByte, kSeByte, kSbByte, kVerbByte,
                       kCmdByte, kClassCount };

// What a step does with its byte.
enum Action : uint8_t {
  kDrop,       // nothing reaches the door
  kEmit,       // the byte is a key
  kEmitFF,     // IAC IAC: one data byte 0xFF
  kSetVerb,    // WILL/WONT/DO/DONT: the option byte comes next
  kNegotiate,  // the option byte of a negotiation
  kSubStart,   // IAC SB
  kSubByte,    // a byte inside a sub-negotiation (counted against the bound)
  kSubEnd,     // IAC SE: the sub-negotiation is complete
};

struct Step {
  Action action;
  TelnetCodec::State next;
};

Class ClassOf(uint8_t b) {
  switch (b) {
    case '\r': return kCrByte;
    case '\0': return kNulByte;
    case '\n': return kLfByte;
    case kIac: return kIacByte;
    case kSe: return kSeByte;
    case kSb: return kSbByte;
    default: break;
  }
  if (b >= kWill && b <= kDont) return kVerbByte;
  if (b > kSe && b < kSb) return kCmdByte;  // NOP, DM, BRK, IP, AO, AYT, EC, EL, GA
  return kPlain;
}

using S = TelnetCodec::State;
constexpr Step E(S next) { return {kEmit, next}; }
constexpr Step D(S next) { return {kDrop, next}; }

// kStep[state][class]. Columns: plain CR NUL LF IAC SE SB verb command.
// clang-format off
constexpr Step kStep[static_cast<int>(S::kCount)][kClassCount] = {
    // Data: every byte but IAC is a key; a CR remembers itself.
    {E(S::kData), E(S::kCr), E(S::kData), E(S::kData), D(S::kIac), E(S::kData), E(S::kData),
     E(S::kData), E(S::kData)},
    // After a CR: NUL or LF is the second half of the client's Enter.
    {E(S::kData), E(S::kCr), D(S::kData), D(S::kData), D(S::kIac), E(S::kData), E(S::kData),
     E(S::kData), E(S::kData)},
    // After IAC: a command. Anything that is not one is dropped with the IAC,
    // so a stray IAC never turns the next byte into a key it was not.
    {D(S::kData), D(S::kData), D(S::kData), D(S::kData), {kEmitFF, S::kData}, D(S::kData),
     {kSubStart, S::kSub}, {kSetVerb, S::kOption}, D(S::kData)},
    // The option byte of WILL/WONT/DO/DONT: any value.
    {{kNegotiate, S::kData}, {kNegotiate, S::kData}, {kNegotiate, S::kData},
     {kNegotiate, S::kData}, {kNegotiate, S::kData}, {kNegotiate, S::kData},
     {kNegotiate, S::kData}, {kNegotiate, S::kData}, {kNegotiate, S::kData}},
    // Inside SB ... IAC SE: everything is swallowed.
    {{kSubByte, S::kSub}, {kSubByte, S::kSub}, {kSubByte, S::kSub}, {kSubByte, S::kSub},
     D(S::kSubIac), {kSubByte, S::kSub}, {kSubByte, S::kSub}, {kSubByte, S::kSub},
     {kSubByte, S::kSub}},
    // IAC inside SB: SE ends it, IAC IAC is an escaped 0xFF of its data. A
    // new SB or a negotiation means the client never closed the old one:
    // take it as the new command. Anything else ends the broken SB.
    {D(S::kData), D(S::kData), D(S::kData), D(S::kData), {kSubByte, S::kSub},
     {kSubEnd, S::kData}, {kSubStart, S::kSub}, {kSetVerb, S::kOption}, D(S::kData)},
};
// clang-format on

// The options the door agrees to: it echoes and suppresses go-ahead itself,
// and lets the client suppress go-ahead and report its window size.
bool WeMay(uint8_t option) { return option == kOptEcho || option == kOptSga; }
bool TheyMay(uint8_t option) { return option == kOptSga || option == kOptNaws; }

void Reply(std::string& replies, uint8_t verb, uint8_t option) {
  replies.push_back(static_cast<char>(kIac));
  replies.push_back(static_cast<char>(verb));
  replies.push_back(static_cast<char>(option));
}

}  // namespace

TelnetCodec::TelnetCodec() {
  for (auto& o : ours_) o = Option::kNo;
  for (auto& o : theirs_) o = Option::kNo;
}

std::string TelnetCodec::Greeting() {
  std::string bytes;
  Reply(bytes, kWill, kOptEcho);
  Reply(bytes, kWill, kOptSga);
  Reply(bytes, kDo, kOptSga);
  Reply(bytes, kDo, kOptNaws);
  ours_[kOptEcho] = ours_[kOptSga] = Option::kWantYes;
  theirs_[kOptSga] = theirs_[kOptNaws] = Option::kWantYes;
  return bytes;
}

void TelnetCodec::SubByte(uint8_t b) {
  if (sub_length_ < sizeof sub_data_) sub_data_[sub_length_] = b;
  if (++sub_length_ > kMaxSubnegotiation) state_ = State::kData;
}

void TelnetCodec::SubEnd() {
  // NAWS: WIDTH (two bytes) HEIGHT (two bytes), most significant first.
  if (sub_length_ != 5 || sub_data_[0] != kOptNaws) return;
  if (theirs_[kOptNaws] != Option::kYes) return;
  window_cols_ = (sub_data_[1] << 8) | sub_data_[2];
  window_rows_ = (sub_data_[3] << 8) | sub_data_[4];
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
  const bool about_us = verb == kDo || verb == kDont;
  Option& state = about_us ? ours_[option] : theirs_[option];
  const bool allowed = about_us ? WeMay(option) : TheyMay(option);
  const uint8_t yes = about_us ? kWill : kDo;
  const uint8_t no = about_us ? kWont : kDont;
  if (verb == kDo || verb == kWill) {
    if (!allowed) {
      Reply(replies, no, option);  // refused; the state stays off
    } else if (state == Option::kNo) {
      state = Option::kYes;
      Reply(replies, yes, option);
    } else {
      state = Option::kYes;  // agrees to our offer, or repeats: no answer
    }
  } else {
    // DONT/WONT: an option in force is switched off and that is confirmed;
    // a refusal of our own offer, or of what is already off, needs no answer.
    if (state == Option::kYes) Reply(replies, no, option);
    state = Option::kNo;
  }
}

void TelnetCodec::Decode(const uint8_t* data, size_t size, std::string& keys,
                         std::string& replies) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    const Step step = kStep[static_cast<int>(state_)][ClassOf(b)];
    state_ = step.next;
    switch (step.action) {
      case kDrop:
        break;
      case kEmit:
        keys.push_back(static_cast<char>(b));
        break;
      case kEmitFF:
        keys.push_back(static_cast<char>(kIac));
        break;
      case kSetVerb:
        verb_ = b;
        break;
      case kNegotiate:
        Negotiate(verb_, b, replies);
        break;
      case kSubStart:
        sub_length_ = 0;
        break;
      case kSubByte:
        SubByte(b);
        break;
      case kSubEnd:
        SubEnd();
        break;
    }
  }
}

}  // namespace fossil
