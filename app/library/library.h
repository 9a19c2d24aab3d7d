// What the door and the sysop's tools read of a help library: TAVLIN.CFG and
// its settings (config, settings), the catalogues and the walk over them
// (catalogue, library_walk), and a topic's lines (line_index). This header
// holds the two records the readers fill for the whole run.
//
// app/library/ includes no other folder of app/: the door, the host side,
// the search and the checker all read the library through it.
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
  // Settings after the sixth number (app/library/settings.h).
  bool FindOn = false;  // Find = on: the caller's search (key F)
  std::string Charset;  // Charset = cp437|utf8|auto; empty when not set
  // Library-charset = cp437|utf8|auto: how the help library's files are
  // written (app/library/library_charset.h); empty when not set (CP437)
  std::string LibraryCharset;
  std::string LogPath;  // Log = PATH: the usage log; empty: none
  bool LogNames = true; // Log-names = off: the log holds no caller's name
};

constexpr int kMaxEntries = 99;

struct CatalogueTable {
  uint8_t EntryCount = 0;
  Text<12> EntryName[kMaxEntries + 1];          // 1..EntryCount
  Text<65> EntryDescription[kMaxEntries + 1];   // 1..EntryCount
};

// TAVLIN.CFG as read at start-up, and the catalogue the menu has loaded.
extern Configuration Config;
extern CatalogueTable Catalogue;
