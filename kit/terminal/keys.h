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
uint8_t ReadRawKey();
void CheckTime();
void MinuteTick();
void SelectStatusPage(uint8_t page);
void EnableStopKeys(bool keep, const KeySet& keys);
void DisableStopKeys();
bool IsUserKey(uint8_t c);

// One pass of a wait: blocks (in poll) until input may be there or the next
// clock boundary (five-second slot, minute) comes, whichever is first.
void WaitForNextEvent();
