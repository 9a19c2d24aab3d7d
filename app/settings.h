// The settings of TAVLIN.CFG: after the sixth number (the value of line 11,
// wherever blank lines have moved it), a line "Name = value" whose name the
// door knows sets that setting; every other line there is a note. Names are
// case-blind. The table of known names is here so that the door and the
// library checker agree on them.
#pragma once

#include <string>
#include <vector>

#include "app/app_state.h"

namespace dos {
class TextReader;
}

struct SettingName {
  const char* name;    // as the documents write it, for example "Find"
  const char* values;  // the values it takes, for messages: "on or off"
  const char* meaning;
};

// Every setting the door knows, in the order the documents list them.
const std::vector<SettingName>& KnownSettings();
// The known setting of that name (case-blind), or nullptr.
const SettingName* FindSettingName(const std::string& name);

// The known setting a name that is not one is most likely a misspelling of
// (case-blind, one letter wrong, missing, added or two swapped; two for
// names of six letters or more), or nullptr: for the library checker, which
// reports only names it can recognise as misspelt.
const SettingName* MisspeltSettingName(const std::string& name);

// A line of the form "Name = value": the name (one word of letters, digits
// and '_') and the value, both without the blanks around them. False for
// every other line, whatever its name.
bool SplitSettingLine(const std::string& line, std::string* name, std::string* value);

// Applies one setting to *config; false when the value is not one the
// setting takes (the setting then keeps what it had). A checker may apply
// to a scratch Configuration to learn whether a value is good.
bool ApplySetting(const SettingName& setting, const std::string& value, Configuration* config);

// Reads the lines left in the file after the sixth number and applies the
// settings among them (each starts unset); later lines of the same setting
// win.
void ReadSettings(dos::TextReader& file, Configuration* config);
