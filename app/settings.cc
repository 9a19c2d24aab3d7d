// The settings lines of TAVLIN.CFG and the table of the names the door
// knows.
#include "app/settings.h"

#include <algorithm>

#include "kit/bbs/text_utils.h"
#include "platform/dos/files.h"

namespace {

// Reads `Name = value` lines into the Configuration and offers the known names for lookup and for
// suggestions. ReadSettings splits a line, finds its name in kSettings and hands the value to
// ApplySetting; a line that fails at one of these steps changes nothing. ApplySetting tests names
// and values itself, not through the table's texts, so a new row needs a branch there too. Rows
// are handed out as pointers into the constant table.
constexpr size_t kSettingLineLength = 255;

const std::vector<SettingName> kSettings = {
    {"Find", "on or off", "callers may search the topics with the key F"},
    {"Charset", "cp437, utf8 or auto", "the caller's character set (VX_CHARSET, --charset win)"},
};

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return out;
}

// Edits (a letter changed, left out, added, or two neighbours swapped) from
// a to b.
size_t EditDistance(const std::string& a, const std::string& b) {
  // d[i][j] is the distance between the first i letters of a and the first j of b, so the answer
  // is the last cell.
  const size_t n = a.size(), m = b.size();
  std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
  for (size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= m; ++j) {
      const size_t change = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      size_t best = std::min(change, std::min(d[i - 1][j], d[i][j - 1]) + 1);
      // Two crossed neighbours cost one edit instead of two changes: FIDN is one away from FIND.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        best = std::min(best, d[i - 2][j - 2] + 1);
      }
      d[i][j] = best;
    }
  }
  return d[n][m];
}

}  // namespace

const SettingName* MisspeltSettingName(const std::string& name) {
  if (name.empty() || FindSettingName(name)) return nullptr;
  const std::string upper = UpperText(name);
  const SettingName* nearest = nullptr;
  size_t nearest_distance = 0;
  for (const SettingName& s : kSettings) {
    const std::string known = UpperText(s.name);
    // FIND allows one edit, as two would be half the name. CHARSET allows two, so Cahrst, with a
    // swap and a missing letter, still finds it.
    const size_t allowed = known.size() >= 6 ? 2 : 1;
    const size_t distance = EditDistance(upper, known);
    // On a tie the earlier row stays.
    if (distance <= allowed && (!nearest || distance < nearest_distance)) {
      nearest = &s;
      nearest_distance = distance;
    }
  }
  return nearest;
}

const std::vector<SettingName>& KnownSettings() {
  return kSettings;
}

const SettingName* FindSettingName(const std::string& name) {
  const std::string upper = UpperText(name);
  for (const SettingName& s : kSettings) {
    if (UpperText(s.name) == upper) return &s;
  }
  return nullptr;
}

bool SplitSettingLine(const std::string& line, std::string* name, std::string* value) {
  // The first '=' splits the line; a later one stays in the value.
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  const std::string left = Trimmed(line.substr(0, eq));
  if (left.empty()) return false;
  for (char c : left) {
    if (!IsNameChar(c)) return false;
  }
  *name = left;
  *value = Trimmed(line.substr(eq + 1));
  return true;
}

bool ApplySetting(const SettingName& setting, const std::string& value, Configuration* config) {
  // Charset is stored in this lower-case form, so UTF8 is kept as utf8.
  const std::string v = Lower(value);
  const std::string name = setting.name;
  if (name == "Find") {
    if (v == "on" || v == "off") {
      config->FindOn = v == "on";
      return true;
    }
    return false;
  }
  if (name == "Charset") {
    if (v == "cp437" || v == "utf8" || v == "auto") {
      config->Charset = v;
      return true;
    }
    return false;
  }
  return false;
}

void ReadSettings(dos::TextReader& file, Configuration* config) {
  // The defaults are set first, so a setting the file lacks does not keep its old value. A later
  // line for the same name overrides an earlier one, unless its value is refused.
  config->FindOn = false;
  config->Charset.clear();
  while (!file.Eof()) {
    std::string name, value;
    if (!SplitSettingLine(file.ReadLine(kSettingLineLength), &name, &value)) continue;
    const SettingName* setting = FindSettingName(name);
    if (setting) ApplySetting(*setting, value, config);
  }
}
