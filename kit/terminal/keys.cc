// Key input, sysop keys and the door's clock: CheckTime with its five-second
// slot and minute tick (time limit, inactivity, carrier), the key reads with
// the sysop keys and the two key tables, status pages and stop keys. Every
// wait runs CheckTime on each pass and blocks in the kernel between passes
// until input arrives or the next five-second slot of the clock begins.
#include "kit/terminal/keys.h"

#include <algorithm>

#include "kit/bbs/multi_node.h"
#include "kit/console/status_line.h"
#include "kit/terminal/fossil.h"
#include "platform/dos/clock.h"
#include "platform/dos/exit.h"
#include "platform/dos/signals.h"
#include "platform/dos/wait.h"
#include "platform/fossil/int14.h"
#include "platform/pc/console.h"
#include "platform/pc/cursor_keys.h"
#include "platform/pc/escape_sequence.h"
#include "platform/pc/keyboard.h"

KeyTableEntry SysopKeyTable[21];
KeyTableEntry UserKeyTable[21];

namespace {

constexpr uint8_t kBel = 7;
constexpr int kSlotMs = 5000;
// How long a wait pauses after a wake-up that brought nothing it takes.
constexpr int kIdleWakePauseMs = 10;

// Scan codes of the sysop keys.
constexpr uint8_t kScanF1 = 0x3B;
constexpr uint8_t kScanF9 = 0x43;
constexpr uint8_t kScanF10 = 0x44;
constexpr uint8_t kScanAltD = 0x20;

// A character from the caller is waiting. The driver is asked even in local
// mode (the answer is then ignored), as the wait loops always did.
bool CallerKeyWaiting() {
  const bool waiting = CharWaiting();
  return !Door.LocalMode && waiting;
}

// Reads the local key that KeyPressed reported: an extended key reads as 0
// and then its scan code, which is returned with ExtendedKey set.
uint8_t ReadLocalKey() {
  uint8_t key = pc::ReadKey();
  if (key == 0) {
    Door.ExtendedKey = true;
    key = pc::KeyPressed() ? pc::ReadKey() : 0;
  }
  return key;
}

bool StackedKeyReady() { return Door.StackedKey != 0 && Door.StopKeysOn; }

// Something a key wait acts on is there.
bool InputForTheWait() {
  return pc::KeyPressed() || CallerKeyWaiting() || StackedKeyReady() ||
         dos::PendingTermination() != 0;
}

uint8_t TakeHeldKey() {
  const uint8_t key = static_cast<uint8_t>(Door.HeldKey);
  Door.HeldKey = -1;
  return key;
}

uint8_t ReadKeyFromEitherSide(bool cursor_keys);
uint8_t ReadNextRawKey();
int DropEscapeTail(uint8_t first);

uint8_t TakeStackedKey() {
  const uint8_t key = Door.StackedKey;
  Door.StackedKey = 0;
  Door.OutputStopped = false;
  return key;
}

// Runs the action of the first entry (1..20) whose key text matches; true
// when one matched.
bool RunKeyTable(KeyTableEntry* table, const std::string& key_text) {
  for (int i = 1; i <= 20; ++i) {
    if (!table[i].key.empty() && table[i].key == key_text) {
      if (table[i].action) table[i].action();
      return true;
    }
  }
  return false;
}

// The sysop keys: extended keys from the local keyboard, by scan code.
void HandleSysopKey(uint8_t scan) {
  if (scan >= kScanF1 && scan <= kScanF9) {
    SelectStatusPage(static_cast<uint8_t>(scan - kScanF1 + 1));
  } else if (scan == kScanF10) {
    SelectStatusPage(10);
  } else if (scan == kScanAltD) {
    Door.SnoopOn = Door.LocalMode ? true : !Door.SnoopOn;
    UpdateStatusLine();
  }
}

}  // namespace

void WaitForNextEvent() {
  // The time left to the next five-second slot boundary of the last clock
  // reading; minute changes fall on slot boundaries too.
  const int into_slot_ms = ((Door.ClockNow[2] % 5) * 100 + Door.ClockNow[3]) * 10;
  int timeout = std::clamp(kSlotMs - into_slot_ms, 1, kSlotMs);
  // A line whose hang-up wakes no poll is looked at often enough that a lost
  // carrier still ends the door within a second.
  const fossil::Driver* driver = fossil::LoadedDriver();
  if (!Door.LocalMode && driver && driver->CarrierLookMs() > 0) {
    timeout = std::min(timeout, driver->CarrierLookMs());
  }
  // In local mode the caller's line is never read, so what arrives on it
  // must not end the wait: it would stay readable (or buffered) and wake
  // every pass at once. Only the local keyboard and the signals count then.
  if (Door.LocalMode) {
    pc::WaitForKey(timeout);
    return;
  }
  if (!dos::WaitForInput(timeout)) return;
  // Woken for input this wait does not take (say, a key sequence still
  // being decoded): should a source stay ready without giving a key, the
  // pause keeps the wait from turning into a spin.
  if (!InputForTheWait()) dos::Delay(std::min(timeout, kIdleWakePauseMs));
}

void CheckTime() {
  const dos::TimeOfDay now = dos::CurrentClock().Time();
  Door.ClockNow[0] = static_cast<uint16_t>(now.hour);
  Door.ClockNow[1] = static_cast<uint16_t>(now.minute);
  Door.ClockNow[2] = static_cast<uint16_t>(now.second);
  Door.ClockNow[3] = static_cast<uint16_t>(now.hundredths);

  const uint16_t slot = static_cast<uint16_t>((60 * now.minute + now.second) / 5);
  if (slot != Door.LastTick) {
    Door.LastTick = slot;
    if (Door.CheckNodeMessages) NodeMessageCheck();
    RaxitCheck();
    if (Door.StatusLineOn) UpdateStatusLine();
  }

  // The first look only notes the minute: the caller's first minute is
  // taken at the first clock-minute change after start-up. A caller given
  // no time at all (0 minutes or less) has none to wait for and ends here.
  const uint16_t minute = static_cast<uint16_t>(60 * now.hour + now.minute);
  if (minute != Door.LastMinute) {
    const bool first_look = Door.LastMinute == DoorState::kNoMinuteYet;
    Door.LastMinute = minute;
    if (!first_look) {
      MinuteTick();
    } else if (Door.TimeLeft < 1) {
      dos::Halt(2);
    }
  }

  if (!Door.LocalMode && !CarrierPresent()) dos::Halt(1);
  // A hang-up or termination signal from the BBS reads as a lost carrier.
  if (dos::PendingTermination()) dos::Halt(1);
}

void MinuteTick() {
  --Door.TimeLeft;
  if (Door.StatusLineOn) UpdateStatusLine();
  if (Door.TimeLeft < 1) dos::Halt(2);
  if (!Door.IdleWatch || Door.IdleCountdown == 0) return;
  --Door.IdleCountdown;
  if (Door.IdleCountdown == 1) {
    SendChar(kBel);
  } else if (Door.IdleCountdown == 0) {
    for (int i = 0; i < 3; ++i) SendChar(kBel);
    dos::Delay(1000);
    dos::Halt(3);
  }
}

uint8_t ReadRawKey() {
  const uint8_t key = ReadNextRawKey();
  // Any key read now is the one after an ESC taken alone.
  Door.EscapeTailPending = false;
  return key;
}

namespace {

uint8_t ReadNextRawKey() {
  if (StackedKeyReady()) return TakeStackedKey();
  if (Door.HeldKey >= 0) {
    CheckTime();
    return TakeHeldKey();
  }
  if (CallerKeyWaiting()) {
    CheckTime();
    return FossilReceive(Door.ComPort);
  }
  if (pc::KeyPressed()) {
    CheckTime();
    return ReadLocalKey();
  }

  Door.IdleCountdown = Door.IdleLimit;
  uint8_t key = 0;
  bool from_caller = false;
  for (;;) {
    Door.IdleWatch = true;
    CheckTime();
    // The caller's character comes first; a local key waiting in the same
    // pass stays in the keyboard buffer for the next read instead of being
    // read and thrown away.
    if (CallerKeyWaiting()) {
      from_caller = true;
      break;
    }
    if (pc::KeyPressed()) {
      key = ReadLocalKey();
      break;
    }
    WaitForNextEvent();
  }
  if (from_caller) key = FossilReceive(Door.ComPort);
  Door.IdleWatch = false;
  CheckTime();
  return key;
}

// The rest of an escape sequence whose ESC was taken alone, `first` being its
// introducer: read by the shared grammar to its final byte and dropped. The
// byte that breaks it off is returned (it is the next key); -1 when the
// sequence ended.
int DropEscapeTail(uint8_t first) {
  pc::EscapeSequenceReader reader;
  reader.Start();
  uint8_t key = first;
  for (;;) {
    switch (reader.Take(key)) {
      case pc::EscapeSequenceReader::Step::kMore:
        key = ReadRawKey();
        continue;
      case pc::EscapeSequenceReader::Step::kComplete:
        return -1;
      case pc::EscapeSequenceReader::Step::kNoSequence:
      case pc::EscapeSequenceReader::Step::kBroken:
        return key;
    }
  }
}

}  // namespace

void TakeEscapeAlone() {
  if (!Door.LocalKeyHit) Door.EscapeTailPending = true;
}

void PutBackKey(uint8_t key) { Door.HeldKey = key; }

uint8_t GetKey() { return ReadKeyFromEitherSide(false); }

uint8_t GetKeyOrCursorKey() { return ReadKeyFromEitherSide(true); }

namespace {

uint8_t ReadKeyFromEitherSide(bool cursor_keys) {
  Door.ExtendedKey = false;
  if (Door.HeldKey >= 0) {
    CheckTime();
    return TakeHeldKey();
  }
  uint8_t key = 0;
  while (key == 0) {
    CheckTime();
    std::string key_text;
    Door.IdleCountdown = Door.IdleLimit;

    for (;;) {
      Door.IdleWatch = true;
      CheckTime();
      Door.IdleWatch = false;
      if (CallerKeyWaiting() || pc::KeyPressed() || StackedKeyReady()) break;
      WaitForNextEvent();
    }

    if (StackedKeyReady()) return TakeStackedKey();

    Door.LocalKeyHit = pc::KeyPressed();
    if (Door.LocalKeyHit) {
      key = pc::ReadKey();
      if (key == 0) {
        const uint8_t scan = pc::KeyPressed() ? pc::ReadKey() : 0;
        key_text = std::string(1, '\0') + static_cast<char>(scan);
        Door.ExtendedKey = true;
        // The menu and the viewer take the six cursor keys as keys.
        if (cursor_keys && pc::CursorKeyOfScanCode(scan) != pc::CursorKey::kNone) return scan;
        // A sysop key is consumed here, known or not; the key text still
        // names it for the key tables.
        HandleSysopKey(scan);
        key = 0;
        Door.ExtendedKey = false;
      } else if (Door.UserKeysOn && IsUserKey(key)) {
        key_text = std::string(1, static_cast<char>(key));
      } else {
        return key;
      }
    } else {
      const bool after_lone_escape = Door.EscapeTailPending;
      key = ReadRawKey();
      if (after_lone_escape && (key == '[' || key == 'O')) {
        const int next = DropEscapeTail(key);
        if (next < 0) {
          key = 0;  // dropped whole: wait for the next key
          continue;
        }
        key = static_cast<uint8_t>(next);
      }
      if (Door.UserKeysOn && IsUserKey(key)) {
        key_text = std::string(1, static_cast<char>(key));
      } else {
        return key;
      }
    }

    if (Door.LocalKeyHit && Door.SysopKeysOn && RunKeyTable(SysopKeyTable, key_text)) {
      key = 0;
      Door.ExtendedKey = false;
    }
    if (Door.UserKeysOn && RunKeyTable(UserKeyTable, key_text)) {
      key = 0;
      Door.ExtendedKey = false;
    }
  }
  return key;
}

}  // namespace

void SelectStatusPage(uint8_t page) {
  if (!Door.StatusLineOn) Door.StatusLineOn = true;
  Door.StatusPage = page;
  if (page == 10) {
    Door.StatusLineOn = false;
    const int column = pc::WhereX();
    const int line = pc::WhereY();
    pc::GotoXY(1, 24);
    pc::ClrEol();
    pc::GotoXY(1, 25);
    pc::ClrEol();
    pc::GotoXY(column, line);
  }
  if (Door.StatusLineOn) UpdateStatusLine();
}

void EnableStopKeys(bool keep, const KeySet& keys) {
  Door.StopKeys = keys;
  Door.StopKeysOn = true;
  Door.OutputStopped = false;
  Door.DropStopKey = !keep;
}

void DisableStopKeys() {
  Door.StopKeysOn = false;
  Door.StopKeys = KeySet().set(0);
  Door.OutputStopped = false;
  Door.DropStopKey = false;
}

bool IsUserKey(uint8_t c) {
  const std::string text(1, static_cast<char>(c));
  for (int i = 1; i <= 20; ++i) {
    if (UserKeyTable[i].key == text) return true;
  }
  return false;
}
