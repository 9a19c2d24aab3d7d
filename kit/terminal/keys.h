// Key input, sysop keys and the door's clock: CheckTime with its five-second
// slot and minute tick, the key reads, stop keys and the key tables.
#pragma once

#include <cstdint>
#include <string>

#include "kit/bbs/door_state.h"

struct KeyTableEntry {
  std::string key;  // one character, or 0 followed by a scan code
  void (*action)() = nullptr;
};

extern KeyTableEntry SysopKeyTable[21];  // entries 1..20
extern KeyTableEntry UserKeyTable[21];

uint8_t GetKey();
// GetKey, except that the six cursor keys of the local keyboard (Up, Down,
// PgUp, PgDn, Home, End) are not consumed as sysop keys: each is returned as
// its scan code with ExtendedKey set. Every other extended key stays a sysop
// key. The menu and the viewer read their keys with it.
uint8_t GetKeyOrCursorKey();
uint8_t ReadRawKey();
// Gives a key back: the next GetKey (or ReadRawKey) returns it first.
void PutBackKey(uint8_t key);
// The ESC GetKey just gave is taken as a key of its own by a read that does
// not read escape sequences (a prompt for any key). Should the caller's next
// byte start a sequence (the rest of a cursor key, say), the next GetKey
// reads it to its end and drops it; any other byte is a key as it stands.
// Nothing waits for that byte: a lone Esc is a key at once.
void TakeEscapeAlone();
void CheckTime();
void MinuteTick();
void SelectStatusPage(uint8_t page);
void EnableStopKeys(bool keep, const KeySet& keys);
void DisableStopKeys();
bool IsUserKey(uint8_t c);

// One pass of a wait: blocks (in poll) until input may be there or the next
// clock boundary (five-second slot, minute) comes, whichever is first.
void WaitForNextEvent();
