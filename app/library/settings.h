// The settings TAVLIN.CFG may hold after its sixth number: one line
// `Name = value` each, names case-blind; every other line there is a note.
// The one table of their names and values, for the door's configuration
// reader and for the library checker.
#pragma once

#include <cstddef>
#include <string>

#include "app/library/library.h"

// One row of the table: a setting's name, the values it takes, and how it
// sets itself. A row either takes one of a few fixed values (Values) or a
// free value such as a path (Values is nullptr; FreeValue names it).
struct SettingRow {
  const char* Name;       // as the documents write it
  const char* Values;     // the values it takes, separated by '|', in lower case; nullptr: free
  const char* FreeValue;  // a free value's name for --help and messages ("PATH"); else nullptr
  const char* Meaning;    // what it does, for --help (one line of at most 57 characters)
  // Sets the row's setting in *config from a value the row takes: a fixed
  // value in lower case, a free value as written (blanks around it removed).
  void (*Apply)(const std::string& value, Configuration* config);
};

extern const SettingRow kSettings[];
extern const size_t kSettingCount;

// The row of a setting name (case-blind), or nullptr.
const SettingRow* FindSetting(const std::string& name);
// True when value (case-blind) is one of the row's values; for a free
// value, when it is not empty.
bool SettingTakes(const SettingRow& row, const std::string& value);
// The row's values for a message: "on or off", "cp437, utf8 or auto"; a
// free value's name ("PATH").
std::string SettingValuesText(const SettingRow& row);

// Splits a line of the shape `Name = value`: optional blanks, a name of
// letters, digits, '-' and '_' that starts with a letter, optional blanks,
// '=', then the value (blanks around it removed). False for any other line.
bool SplitSettingLine(const std::string& line, std::string* name, std::string* value);

// The known setting a misspelt name stands for: one within a small edit
// distance (one letter added, dropped, changed or two swapped; two such
// edits when both names have six letters or more), compared case-blind; nullptr when
// none is that close, or when the name is a known one.
const SettingRow* MisspeltSetting(const std::string& name);

// Applies value to *config through row when the row takes it (a fixed
// value lower-cased first); false, changing nothing, when it does not.
bool ApplySetting(const SettingRow& row, const std::string& value, Configuration* config);

// Applies a setting line to *config: a known name with a value it takes
// sets that row's setting; any other line, a note, changes nothing. True
// when the line set something.
bool ApplySettingLine(const std::string& line, Configuration* config);
