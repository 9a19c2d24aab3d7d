// The table of TAVLIN.CFG settings, the shape of a setting line, and the
// edit distance that tells a misspelt setting name from a note.
#include "app/library/settings.h"

#include <algorithm>
#include <vector>

#include "kit/bbs/text_utils.h"

namespace {

// Turns a line such as Find = On into a change in a Configuration. SplitSettingLine cuts out name
// and value, FindSetting looks the name up in kSettings, and ApplySetting checks the value before
// calling the row's Apply function. The Apply functions check nothing themselves and compare with
// lower-case text, so they rely on that order. MisspeltSetting stands outside this path and only
// proposes a row for a name that matches none.
void ApplyFind(const std::string& value, Configuration* config) {
  config->FindOn = value == "on";
}
void ApplyCharset(const std::string& value, Configuration* config) {
  config->Charset = value;
}
void ApplyLog(const std::string& value, Configuration* config) {
  config->LogPath = value;
}
void ApplyLogNames(const std::string& value, Configuration* config) {
  config->LogNames = value == "on";
}

void ApplyLibraryCharset(const std::string& value, Configuration* config) {
  config->LibraryCharset = value;
}

}  // namespace

// A row with Values takes one of the listed words, which must be in lower case because
// SettingTakes lowers only the input. A row with null Values takes free text, and FreeValue is
// then the word shown for it. Row order settles ties in MisspeltSetting.
const SettingRow kSettings[] = {
    {"Find", "on|off", nullptr, "callers may search the topics with the key F", ApplyFind},
    {"Charset", "cp437|utf8|auto", nullptr,
     "the caller's character set (VX_CHARSET, --charset win)", ApplyCharset},
    {"Library-charset", "cp437|utf8|auto", nullptr,
     "how the topics, catalogues and menu header are written", ApplyLibraryCharset},
    {"Log", nullptr, "PATH", "append what callers read to this usage log", ApplyLog},
    {"Log-names", "on|off", nullptr, "off: the usage log holds no caller's name",
     ApplyLogNames},
};
const size_t kSettingCount = sizeof(kSettings) / sizeof(kSettings[0]);

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsNameChar(char c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::vector<std::string> Values(const SettingRow& row) {
  std::vector<std::string> values;
  if (!row.Values) return values;
  std::string value;
  for (const char* p = row.Values;; ++p) {
    // The closing zero ends a value just as a bar does, so on|off gives on and off without losing
    // the last one.
    if (*p == '|' || *p == '\0') {
      values.push_back(value);
      value.clear();
      if (*p == '\0') break;
    } else {
      value += *p;
    }
  }
  return values;
}

// Optimal string alignment distance: insertions, deletions, changes and
// swaps of two neighbours, each one edit.
size_t EditDistance(const std::string& a, const std::string& b) {
  const size_t n = a.size(), m = b.size();
  // d[i][j] is the number of edits between the first i characters of a and the first j of b.
  std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
  for (size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= m; ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Two neighbours swapped cost one edit instead of two changes: fnid is at distance 1 from
      // find.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

}  // namespace

const SettingRow* FindSetting(const std::string& name) {
  const std::string lower = LowerText(name);
  for (size_t i = 0; i < kSettingCount; ++i) {
    if (lower == LowerText(kSettings[i].Name)) return &kSettings[i];
  }
  return nullptr;
}

bool SettingTakes(const SettingRow& row, const std::string& value) {
  if (!row.Values) return !value.empty();
  const std::string lower = LowerText(value);
  for (const std::string& v : Values(row)) {
    if (v == lower) return true;
  }
  return false;
}

std::string SettingValuesText(const SettingRow& row) {
  if (!row.Values) return row.FreeValue ? row.FreeValue : "VALUE";
  const std::vector<std::string> values = Values(row);
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    // Only the last value is joined with or: cp437, utf8 or auto.
    if (i > 0) text += i + 1 == values.size() ? " or " : ", ";
    text += values[i];
  }
  return text;
}

// On false, name and value are left as they were. An empty value still gives true, so Log = splits
// here and is refused later by SettingTakes.
bool SplitSettingLine(const std::string& line, std::string* name, std::string* value) {
  size_t p = 0;
  while (p < line.size() && IsBlank(line[p])) ++p;
  const size_t start = p;
  if (p >= line.size() || !IsLetter(line[p])) return false;
  while (p < line.size() && IsNameChar(line[p])) ++p;
  const size_t end = p;
  while (p < line.size() && IsBlank(line[p])) ++p;
  // This keeps notes apart from settings: in See topic = 5 the name ends at See, and the next
  // character is t, not the equals sign.
  if (p >= line.size() || line[p] != '=') return false;
  ++p;
  while (p < line.size() && IsBlank(line[p])) ++p;
  size_t last = line.size();
  while (last > p && IsBlank(line[last - 1])) --last;
  *name = line.substr(start, end - start);
  *value = line.substr(p, last - p);
  return true;
}

// Null means either that the name is already right or that no row is near enough.
const SettingRow* MisspeltSetting(const std::string& name) {
  if (FindSetting(name)) return nullptr;
  const std::string lower = LowerText(name);
  const SettingRow* best = nullptr;
  size_t best_distance = 0;
  for (size_t i = 0; i < kSettingCount; ++i) {
    const std::string known = LowerText(kSettings[i].Name);
    // Short names get one edit, since two would match unrelated words. With logname and log-names
    // the shorter has 7 characters, so their distance of 2 is accepted.
    const size_t allowed = std::min(known.size(), lower.size()) >= 6 ? 2 : 1;
    const size_t distance = EditDistance(lower, known);
    if (distance <= allowed && (!best || distance < best_distance)) {
      best = &kSettings[i];
      best_distance = distance;
    }
  }
  return best;
}

bool ApplySetting(const SettingRow& row, const std::string& value, Configuration* config) {
  if (!SettingTakes(row, value)) return false;
  // Free text keeps its case, which matters for a path on a case-sensitive file system.
  row.Apply(row.Values ? LowerText(value) : value, config);
  return true;
}

// False covers a line that is no setting, an unknown name and a refused value alike, and config is
// unchanged in all three cases.
bool ApplySettingLine(const std::string& line, Configuration* config) {
  std::string name, value;
  if (!SplitSettingLine(line, &name, &value)) return false;
  const SettingRow* row = FindSetting(name);
  return row && ApplySetting(*row, value, config);
}
