// The local channel's parser: a state table indexed by the parser state and
// the class of the incoming byte gives the action and the next state, in the
// manner of the DEC/ECMA-48 parsers of terminal emulators. Only CSI sequences
// are recognised; ESC followed by anything else shows the ESC as a glyph and
// goes on with the byte, and a sequence broken off by a control or a byte
// outside the CSI ranges is dropped, the breaking byte then taken as usual.
#include "platform/pc/ansi_parser.h"

#include <array>

namespace pc {
namespace {

enum State { kGround, kEscape, kCsiEntry, kCsiParam, kCsiIntermediate, kCsiIgnore, kStates };

enum ByteClass {
  kExec,      // BEL BS TAB LF CR
  kOtherC0,   // every other C0 byte but ESC: shown as a glyph
  kEsc,       // 0x1B
  kDigit,     // 0-9
  kSep,       // ; and :
  kPrivate,   // < = > ?
  kInter,     // 0x20-0x2F
  kLBracket,  // [
  kFinal,     // 0x40-0x7E except [
  kDel,       // 0x7F
  kHigh,      // 0x80-0xFF
  kClasses
};

enum Action : uint8_t {
  kNone,
  kPrint,
  kExecute,
  kClear,      // a CSI begins
  kParam,      // a digit of the current parameter
  kNextParam,  // ; or :
  kMarker,     // the private marker
  kCollect,    // an intermediate byte
  kDispatch,   // the final byte
  kEscGlyph,   // the ESC before this byte was no sequence: show it, then take the byte afresh
  kEscAgain,   // ESC ESC: the first shows as a glyph, the second may start a sequence
  kAbort,      // drop the sequence, then take the byte afresh
};

struct Transition {
  Action action;
  uint8_t next;
};

constexpr ByteClass Classify(uint8_t b) {
  if (b == 7 || b == 8 || b == 9 || b == 10 || b == 13) return kExec;
  if (b == 0x1B) return kEsc;
  if (b < 0x20) return kOtherC0;
  if (b < 0x30) return kInter;
  if (b <= '9') return kDigit;
  if (b == ';' || b == ':') return kSep;
  if (b < 0x40) return kPrivate;
  if (b == '[') return kLBracket;
  if (b < 0x7F) return kFinal;
  if (b == 0x7F) return kDel;
  return kHigh;
}

using Table = std::array<std::array<Transition, kClasses>, kStates>;

Table BuildTable() {
  Table t{};
  auto row = [&t](State s, Transition all) {
    for (auto& cell : t[s]) cell = all;
  };
  // Ground: controls act, ESC may start a sequence, every other byte is a glyph.
  row(kGround, {kPrint, kGround});
  t[kGround][kExec] = {kExecute, kGround};
  t[kGround][kEsc] = {kNone, kEscape};

  row(kEscape, {kEscGlyph, kGround});
  t[kEscape][kLBracket] = {kClear, kCsiEntry};
  t[kEscape][kEsc] = {kEscAgain, kEscape};

  for (State s : {kCsiEntry, kCsiParam, kCsiIntermediate, kCsiIgnore}) {
    row(s, {kAbort, kGround});
    t[s][kFinal] = {kDispatch, kGround};
    t[s][kLBracket] = {kDispatch, kGround};
    t[s][kInter] = {kCollect, kCsiIntermediate};
  }
  t[kCsiEntry][kDigit] = {kParam, kCsiParam};
  t[kCsiEntry][kSep] = {kNextParam, kCsiParam};
  t[kCsiEntry][kPrivate] = {kMarker, kCsiParam};

  t[kCsiParam][kDigit] = {kParam, kCsiParam};
  t[kCsiParam][kSep] = {kNextParam, kCsiParam};
  t[kCsiParam][kPrivate] = {kNone, kCsiIgnore};

  t[kCsiIntermediate][kDigit] = {kNone, kCsiIgnore};
  t[kCsiIntermediate][kSep] = {kNone, kCsiIgnore};
  t[kCsiIntermediate][kPrivate] = {kNone, kCsiIgnore};

  // A malformed sequence is read to its final byte and then ignored.
  for (ByteClass c : {kDigit, kSep, kPrivate, kInter}) t[kCsiIgnore][c] = {kNone, kCsiIgnore};
  t[kCsiIgnore][kFinal] = {kNone, kGround};
  t[kCsiIgnore][kLBracket] = {kNone, kGround};
  return t;
}

const Table& Transitions() {
  static const Table table = BuildTable();
  return table;
}

}  // namespace

void AnsiParser::Reset() {
  state_ = kGround;
  command_ = CsiCommand();
  overflow_ = false;
}

void AnsiParser::Feed(uint8_t byte) {
  const Transition& tr = Transitions()[state_][Classify(byte)];
  state_ = tr.next;
  Act(tr.action, byte);
}

void AnsiParser::Act(int action, uint8_t byte) {
  switch (action) {
    case kNone:
      break;
    case kPrint:
      listener_->Print(byte);
      break;
    case kExecute:
      listener_->Execute(byte);
      break;
    case kClear:
      command_ = CsiCommand();
      overflow_ = false;
      break;
    case kParam: {
      if (overflow_) break;
      if (command_.count == 0) {
        command_.count = 1;
        command_.params[0] = -1;
      }
      int& p = command_.params[command_.count - 1];
      if (p < 0) p = 0;
      p = p * 10 + (byte - '0');
      if (p > CsiCommand::kMaxValue) p = CsiCommand::kMaxValue;
      break;
    }
    case kNextParam:
      if (command_.count == 0) {
        command_.count = 1;
        command_.params[0] = -1;
      }
      if (command_.count < CsiCommand::kMaxParams) {
        command_.params[command_.count++] = -1;
      } else {
        overflow_ = true;  // parameters past the last slot are not kept
      }
      break;
    case kMarker:
      command_.private_marker = byte;
      break;
    case kCollect:
      command_.intermediate = byte;
      break;
    case kDispatch:
      command_.final_byte = byte;
      listener_->Csi(command_);
      break;
    case kEscGlyph:
      listener_->Print(0x1B);
      Feed(byte);  // state is Ground now: the byte is taken afresh
      break;
    case kEscAgain:
      listener_->Print(0x1B);
      break;
    case kAbort:
      command_ = CsiCommand();
      Feed(byte);
      break;
  }
}

}  // namespace pc
