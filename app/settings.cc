// The settings lines of TAVLIN.CFG and the table of the names the door
// knows.
#include "app/settings.h"

#include "kit/bbs/text_utils.h"
#include "platform/dos/files.h"

namespace {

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

}  // namespace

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
  while (!file.Eof()) {
    std::string name, value;
    if (!SplitSettingLine(file.ReadLine(kSettingLineLength), &name, &value)) continue;
    const SettingName* setting = FindSettingName(name);
    if (setting) ApplySetting(*setting, value, config);
  }
}
