// The help door's own state for the whole run: configuration, catalogue,
// command-line values and the menu's position.
#pragma once

#include <cstdint>
#include <string>

#include "kit/bbs/text.h"

struct Configuration {
  Text<128> DorinfoPath;
  Text<128> CataloguePath;
  Text<128> TextPath;
  Text<128> MenuHeader;
  uint16_t MinScrollSpeed = 0;
  uint8_t DescColor = 0;
  uint8_t PromptColor = 0;
  uint8_t ViewTextColor = 0;
  uint8_t UnderlineColor = 0;
  uint8_t HeaderColor = 0;
  // Settings after the sixth number (app/settings.h).
  bool FindOn = false;  // Find = on: the caller's search (key F)
  std::string Charset;  // Charset = cp437|utf8|auto; empty when not set
};

constexpr int kMaxEntries = 99;

struct CatalogueTable {
  uint8_t EntryCount = 0;
  Text<12> EntryName[kMaxEntries + 1];          // 1..EntryCount
  Text<65> EntryDescription[kMaxEntries + 1];   // 1..EntryCount
};

extern Configuration Config;
extern CatalogueTable Catalogue;
extern Text<80> StartTopic;
extern Text<8> CatalogueName;
extern bool LeaveFlag;
extern uint16_t ConnectSpeed;
extern uint8_t FirstShown;
