// Fuzz target of the reader of escape sequences: the input is what follows
// an ESC. The grammar reader must end in a key (a complete sequence, its
// introducer first and its final byte last), in nothing (more is awaited),
// or hand the byte that is no part of it on as the next key, and never hold
// more than 16 bytes. The door's read of the caller's keys over the same
// bytes (fake line, fake clock: when the bytes run out the inactivity drop
// ends the wait) must consume exactly the bytes the grammar took and give
// the rest back; and the sysop's key decoder must name the same cursor key
// for the same sequence, since both read one table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/bbs/door_state.h"
#include "kit/terminal/escape_keys.h"
#include "kit/terminal/keys.h"
#include "platform/dos/clock.h"
#include "platform/dos/exit.h"
#include "platform/dos/signals.h"
#include "platform/fossil/fake_driver.h"
#include "platform/pc/cursor_keys.h"
#include "platform/pc/escape_sequence.h"
#include "platform/pc/key_decoder.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/local_display.h"

namespace {

constexpr size_t kMaxInput = 4096;

dos::FakeClock* g_clock = nullptr;

void SetUpOnce() {
  if (g_clock) return;
  g_clock = new dos::FakeClock({2024, 3, 14}, {12, 0, 30, 0});
  dos::SetClock(g_clock);
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
}

// What the grammar makes of the bytes after an ESC.
struct GrammarOutcome {
  pc::EscapeSequenceReader::Step step = pc::EscapeSequenceReader::Step::kMore;
  size_t taken = 0;
  std::string sequence;
};

GrammarOutcome Grammar(const uint8_t* data, size_t size) {
  pc::EscapeSequenceReader reader;
  reader.Start();
  GrammarOutcome o;
  for (size_t i = 0; i < size; ++i) {
    o.step = reader.Take(data[i]);
    if (reader.Held() > pc::EscapeSequenceReader::kMaxSequence) std::abort();
    if (o.step == pc::EscapeSequenceReader::Step::kMore) {
      ++o.taken;
      continue;
    }
    if (o.step == pc::EscapeSequenceReader::Step::kComplete) {
      ++o.taken;
      o.sequence = reader.Sequence();
      if (o.sequence.size() >= pc::EscapeSequenceReader::kMaxSequence) std::abort();
      if (!o.sequence.empty()) {
        if (o.sequence[0] != '[' && o.sequence[0] != 'O') std::abort();
        const uint8_t final_byte = static_cast<uint8_t>(o.sequence.back());
        if (final_byte < 0x40 || final_byte > 0x7E) std::abort();
      }
    }
    if (o.step == pc::EscapeSequenceReader::Step::kNoSequence && i != 0) std::abort();
    break;
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  SetUpOnce();
  const GrammarOutcome grammar = Grammar(data, size);
  const bool ended = grammar.step != pc::EscapeSequenceReader::Step::kMore;

  // The sysop's decoder over ESC and the same bytes names the same key.
  int modifier = 1;
  const pc::CursorKey key = grammar.step == pc::EscapeSequenceReader::Step::kComplete
                                ? pc::CursorKeyOfSequence(grammar.sequence, &modifier)
                                : pc::CursorKey::kNone;
  if (key != pc::CursorKey::kNone && (modifier <= 2)) {
    pc::KeyDecoder::Options options;
    options.utf8 = true;
    pc::KeyDecoder decoder(options);
    std::string out;
    decoder.Feed("\x1B", 0, &out);
    decoder.Feed(data, grammar.taken, 0, &out);
    const std::string want = std::string(1, '\0') + static_cast<char>(pc::CursorKeyScanCode(key));
    if (out != want) std::abort();
  }

  // The door's own read over the caller's line.
  g_clock->Set({2024, 3, 14}, {12, 0, 30, 0});
  dos::ClearPendingTerminationForTests();
  Door = DoorState();
  Door.LocalMode = false;
  Door.FossilActive = true;
  Door.LastTick = 6;
  Door.LastMinute = 12 * 60;
  fossil::FakeDriver& driver = fossil::LoadFakeDriver();
  driver.record_calls = false;
  driver.Type("\x1B" + std::string(reinterpret_cast<const char*>(data), size));
  pc::ResetKeyboardForTests();
  bool returned = false;
  CursorKeyRead read;
  try {
    read = ReadKeyOrCursor();
    returned = true;
  } catch (const dos::HaltRequest&) {
  }
  if (returned != ended) std::abort();  // it waits exactly while the grammar wants more
  if (returned) {
    // Every byte the grammar took is gone, the next is put back, the rest waits.
    const bool gave_back = grammar.step != pc::EscapeSequenceReader::Step::kComplete;
    const size_t consumed = grammar.taken + (gave_back ? 1 : 0);
    if (driver.incoming.size() != size - consumed) std::abort();
    if (Door.HeldKey != (gave_back ? data[grammar.taken] : -1)) std::abort();
    const bool cursor = read.kind == CursorKeyRead::Kind::kCursor;
    if (cursor != (key != pc::CursorKey::kNone) || (cursor && read.cursor != key)) std::abort();
  }
  fossil::LoadDriver(nullptr);
  return 0;
}
