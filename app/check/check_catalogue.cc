// Checks of a catalogue's lines: the fixed columns the menu reads (name 1-12,
// description 15-79), its 99 entries and the names it holds.
#include "app/check/check_catalogue.h"

#include <algorithm>
#include <map>
#include <vector>

#include "app/check/check_topic_file.h"
#include "app/library/library.h"
#include "app/library/library_charset.h"
#include "kit/bbs/text_utils.h"
#include "platform/pc/utf8_to_cp437.h"

namespace {

constexpr size_t kNameColumns = 12;
constexpr size_t kDescriptionStart = 14;  // column 15, counted from 0
constexpr size_t kLastColumn = 79;

bool Blank(const std::string& s) {
  return s.find_first_not_of(' ') == std::string::npos;
}

std::string Column(const std::string& line, size_t from, size_t count) {
  return from < line.size() ? line.substr(from, count) : std::string();
}

// The first fault of one line, or "" when the menu reads it as written.
std::string LineFault(const std::string& line) {
  if (Blank(line)) return "empty line: the menu lists it as an entry without a name";
  if (line.find('\t') != std::string::npos) {
    return "a tab in the line: the door counts it as one column (line the name and the "
           "description up with blanks)";
  }
  const std::string name = Column(line, 0, kNameColumns);
  if (Blank(name)) return "no name in columns 1-12: a caller who picks this entry finds no topic";
  if (!Blank(Column(line, kNameColumns, kDescriptionStart - kNameColumns))) {
    return "columns 13-14 are not blank: the door reads the name as " + Quote(TrimRight(name)) +
           " and the description from column 15";
  }
  if (!Blank(Column(line, kLastColumn, std::string::npos))) {
    return "line is " + std::to_string(TrimRight(line).size()) +
           " columns long: the menu shows only columns 15-79 of the description";
  }
  return std::string();
}

}  // namespace

void CheckCatalogueLines(const std::string& path, const CatalogueFile& file, CheckReport* report) {
  std::map<std::string, int> first_line;  // entry name, upper case, to its first line
  const int listed = file.Table.EntryCount;
  for (int i = 1; i <= listed && i <= static_cast<int>(file.Lines.size()); ++i) {
    const std::string& written = file.Lines[static_cast<size_t>(i) - 1];
    // Columns as the menu counts them: a UTF-8 description decoded after
    // the name columns.
    const std::string line = file.ReadAsUtf8 && written.size() > kDescriptionStart
                                 ? written.substr(0, kDescriptionStart) +
                                       pc::Utf8ToCp437(written.substr(kDescriptionStart))
                                 : written;
    const std::string fault = LineFault(line);
    if (!fault.empty()) report->Add(path, i, fault);

    const std::string name = TrimRight(file.Table.EntryName[i].str());
    if (name.empty()) continue;
    const std::string key = UpperText(name);
    auto seen = first_line.find(key);
    if (seen != first_line.end()) {
      report->Add(
          path, i,
          Quote(name) + " is listed twice (first on line " + std::to_string(seen->second) + ")");
    } else {
      first_line[key] = i;
    }
  }
  // Descriptions reach the caller's screen in the library's character set.
  std::string text;
  for (const std::string& line : file.Lines) text += line + "\n";
  const TextCharset charset{LibraryEncodingOf(Config), file.ReadAsUtf8};
  for (const FileProblem& p : CharsetProblems(text, charset)) report->Add(path, p.Line, p.Message);
  if (file.Cut) {
    report->Add(path, kMaxEntries + 1,
                "more than 99 entries (" + std::to_string(file.Lines.size()) +
                    " lines): the menu lists only the first 99");
  }
}
