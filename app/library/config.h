// TAVLIN.CFG: the door's paths, menu header, scrolling speed, colours and
// the settings after them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/library/library.h"
#include "platform/dos/exit.h"

// Lines 6-11 of TAVLIN.CFG: the scrolling speed and five colours.
constexpr int kConfigNumbers = 6;

// TAVLIN.CFG as the door reads it, with the line each number came from, for
// the door and for readers that only look (the library checker).
struct ConfigurationFile {
  struct Number {
    int32_t Value = 0;
    int Line = 0;       // the line its token is on; 0 when the file ended before it
    std::string Token;  // as written
    bool Bad = false;   // the token does not convert (run-time error 106)
  };
  bool Opened = false;
  bool Read = false;          // opened and read without a fault
  dos::RunTimeFault Fault{};  // when not: the run-time error the door ends with
  int BadNumber = -1;         // with error 106: the first number (0-5) that does not convert
  Configuration Values;       // what the door's Config holds after reading it
  std::string MenuHeaderBytes;  // line 4 as written, before it is decoded and cut
  bool ReadAsUtf8 = false;      // the file is read as UTF-8 (the Library-charset setting)
  Number Numbers[kConfigNumbers];
  // The lines after the sixth number's line (kept only when asked for; none
  // when the file ends before the sixth number), the first of them numbered
  // NotesFirstLine.
  int NotesFirstLine = 0;
  std::vector<std::string> Notes;
  // Lines 2 and 3 both given: the door goes on (otherwise it ends with 8).
  bool Complete() const;
};

// Reads the file at path as the door reads TAVLIN.CFG, without a word on the
// console and without ending the program: false, with file->Fault set, when
// the door would end with a run-time error there.
bool ReadConfigurationFile(const std::string& path, bool keep_notes, ConfigurationFile* file);

bool ReadConfiguration();
