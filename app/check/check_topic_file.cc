// Checks of one topic or display file's bytes for the library checker. The
// caller's screen is modelled with the console's own ANSI parser, and
// ShowFile's codes are read with ShowFile's own tables (its outline of a
// line), so the checker counts as the door and the terminal do.
#include "app/check/check_topic_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "kit/console/show_file.h"
#include "platform/pc/ansi_parser.h"
#include "platform/pc/utf8_to_cp437.h"

namespace {

constexpr size_t kLineLength = 255;  // what the viewer and ShowFile keep of a line
constexpr char kCtrlZ = 26;
constexpr size_t kSauceSize = 128;

// The caller's cursor column while one line is drawn.
class ColumnCounter : public pc::AnsiListener {
 public:
  int widest() const { return widest_; }

  void Print(uint8_t) override { Move(column_ + 1); }
  void Execute(uint8_t control) override {
    switch (control) {
      case 8:
        Move(column_ - 1);
        break;
      case 9:
        Move((column_ / 8 + 1) * 8);
        break;
      case 13:
        Move(0);
        break;
      default:
        break;  // BEL rings, LF moves down: no column
    }
  }
  void Csi(const pc::CsiCommand& c) override {
    if (c.private_marker != 0 || c.intermediate != 0) return;
    switch (c.final_byte) {
      case 'C':  // forward stops at the right margin
        Move(std::min(column_ + c.Param(0, 1), 80));
        break;
      case 'D':
        Move(column_ - c.Param(0, 1));
        break;
      case 'G':
        Move(std::min(c.Param(0, 1), 80) - 1);
        break;
      case 'H':
      case 'f':
        Move(std::min(c.Param(1, 1), 80) - 1);
        break;
      default:
        break;
    }
  }

 private:
  void Move(int column) {
    column_ = std::max(column, 0);
    widest_ = std::max(widest_, column_);
  }
  int column_ = 0;
  int widest_ = 0;
};

std::string Hex(uint8_t b) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", b);
  return text;
}

// A code's letter for a message: the character, or its code in hex.
std::string Letter(char c) {
  const uint8_t b = static_cast<uint8_t>(c);
  if (b > ' ' && b < 0x7F) return std::string(1, c);
  return "(byte " + Hex(b) + ")";
}

struct Line {
  size_t start = 0;
  std::string text;  // the whole line, not cut
};

// The text of the file (up to a Ctrl-Z) in lines as the viewer reads them.
std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  size_t p = 0;
  while (p < text.size()) {
    Line line;
    line.start = p;
    while (p < text.size() && text[p] != '\r' && text[p] != '\n') ++p;
    line.text = text.substr(line.start, p - line.start);
    if (p < text.size() && text[p] == '\r') {
      ++p;
      if (p < text.size() && text[p] == '\n') ++p;
    } else if (p < text.size()) {
      ++p;  // LF
    }
    lines.push_back(line);
  }
  return lines;
}

// The line (from 1) that holds the byte at offset: one more than the line
// ends (LF, CR, CR LF) before it.
int LineOf(const std::string& text, size_t offset) {
  int line = 1;
  for (size_t p = 0; p < offset && p < text.size(); ++p) {
    if (text[p] == '\r' || (text[p] == '\n' && (p == 0 || text[p - 1] != '\r'))) ++line;
  }
  return line;
}

// The length of a valid UTF-8 sequence of two to four bytes at p, or 0.
size_t Utf8SequenceAt(const std::string& s, size_t p) {
  const pc::Utf8Char c =
      pc::ReadUtf8Char(reinterpret_cast<const uint8_t*>(s.data()) + p, s.size() - p);
  return c.valid && c.length > 1 ? c.length : 0;
}

// Where the first UTF-8 sequence starts, when every byte above 127 is part
// of one (text in CP437 nearly always has a byte that is not); npos otherwise.
size_t LooksLikeUtf8(const std::string& text, size_t* length) {
  size_t first = std::string::npos;
  for (size_t p = 0; p < text.size();) {
    if (static_cast<uint8_t>(text[p]) < 0x80) {
      ++p;
      continue;
    }
    const size_t n = Utf8SequenceAt(text, p);
    if (n == 0) return std::string::npos;
    if (first == std::string::npos) {
      first = p;
      *length = n;
    }
    p += n;
  }
  return first;
}

// A Ctrl-Z at z that only a SAUCE record (with its comment block) follows.
bool StartsSauce(const std::string& bytes, size_t z) {
  if (bytes.size() < kSauceSize || z + 1 > bytes.size() - kSauceSize) return false;
  const size_t sauce = bytes.size() - kSauceSize;
  if (bytes.compare(sauce, 5, "SAUCE") != 0) return false;
  return z + 1 == sauce || bytes.compare(z + 1, 5, "COMNT") == 0;
}

// The characters a text editor writes that CP437 art rarely makes by
// chance: Latin letters and signs, combining accents, typographic
// punctuation, currency, letterlike signs, arrows, mathematical signs, box
// lines, blocks and shapes, and the byte-order mark. Not Greek or other
// scripts, which is what CP437 box pairs such as CD BB decode to.
bool IsEditorCharacter(uint32_t cp) {
  return (cp >= 0x00A0 && cp <= 0x024F) || (cp >= 0x0300 && cp <= 0x036F) ||
         (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x20A0 && cp <= 0x20CF) ||
         (cp >= 0x2100 && cp <= 0x22FF) || (cp >= 0x2500 && cp <= 0x25FF) || cp == 0xFEFF;
}

std::string CutMessage(size_t length) {
  return "line is " + std::to_string(length) + " characters long: the door shows only its first " +
         std::to_string(kLineLength);
}

std::string WidthMessage(int columns) {
  return "line is " + std::to_string(columns) + " columns wide on the caller's screen (" +
         std::to_string(kScreenColumns) + " fit)";
}

// ShowFile's codes that show "N/A" on this line, one message for all.
std::string NotAvailableMessage(const std::string& line, const std::vector<size_t>& codes) {
  std::string names;
  for (size_t i = 0; i < codes.size(); ++i) {
    const size_t at = codes[i];
    std::string name = line[at] == 6 ? "Ctrl-F" : "Ctrl-K";
    name += at + 1 < line.size() ? " " + Letter(line[at + 1]) : " at the end of the line";
    if (i > 0) names += i + 1 == codes.size() ? " and " : ", ";
    names += name;
  }
  return names + (codes.size() == 1 ? " shows" : " show") + " \"N/A\" whatever the drop file says";
}

}  // namespace

std::string Utf8Problem(const std::string& text, size_t* offset) {
  size_t length = 0;
  const size_t first = LooksLikeUtf8(text, &length);
  if (first == std::string::npos) return std::string();
  *offset = first;
  std::string shown;
  for (size_t i = 0; i < length; ++i) {
    shown += (i ? " " : "") + Hex(static_cast<uint8_t>(text[first + i]));
  }
  return "text looks like UTF-8 (the bytes " + shown +
         "): the caller's screen shows it as CP437 characters; add \"Library-charset = auto\" "
         "after line 11 of TAVLIN.CFG, or save it in CP437 (iconv -f UTF-8 -t CP437//TRANSLIT)";
}

std::vector<FileProblem> CharsetProblems(const std::string& text, TextCharset charset) {
  std::vector<FileProblem> out;
  if (!charset.Utf8 && charset.Setting != LibraryEncoding::kAuto) {
    size_t offset = 0;
    const std::string message = Utf8Problem(text, &offset);
    if (!message.empty()) out.push_back({LineOf(text, offset), message});
    return out;
  }
  const std::vector<Line> lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string& line = lines[i].text;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(line.data());
    bool any = false, editor = true;
    for (size_t at = 0; at < line.size();) {
      if (p[at] < 0x80) {
        ++at;
        continue;
      }
      const pc::Utf8Char c = pc::ReadUtf8Char(p + at, line.size() - at);
      if (!c.valid) {
        if (charset.Utf8) {
          out.push_back({number, "byte " + Hex(p[at]) +
                                     " is not UTF-8: the caller sees a '?' for it (the file is "
                                     "read as UTF-8)"});
        }
        editor = false;
        break;
      }
      any = true;
      editor = editor && IsEditorCharacter(c.code_point);
      at += c.length;
    }
    if (!charset.Utf8 && any && editor) {
      out.push_back({number, "line " + std::to_string(number) +
                                 " looks like UTF-8 while the rest of the file is CP437"});
    }
  }
  return out;
}

int ScreenColumns(const std::string& line) {
  ColumnCounter counter;
  pc::AnsiParser parser(&counter);
  parser.Feed(reinterpret_cast<const uint8_t*>(line.data()), static_cast<int>(line.size()));
  return counter.widest();
}

std::vector<FileProblem> CheckTopicText(const std::string& bytes, TopicReaders readers,
                                        TextCharset charset) {
  std::vector<FileProblem> out;
  const size_t z = bytes.find(kCtrlZ);
  const std::string text = bytes.substr(0, z);
  std::vector<Line> lines = SplitLines(text);
  if (charset.Utf8) {
    for (Line& line : lines) line.text = pc::Utf8ToCp437(line.text);
  }

  if (z != std::string::npos && z + 1 < bytes.size() && !StartsSauce(bytes, z)) {
    out.push_back({LineOf(text, z), "a Ctrl-Z ends the text here: the " +
                                        std::to_string(bytes.size() - z - 1) +
                                        " bytes after it are never shown (only a SAUCE record "
                                        "may follow it)"});
  }
  for (FileProblem& p : CharsetProblems(text, charset)) out.push_back(std::move(p));
  for (size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string& line = lines[i].text;
    const bool cut = line.size() > kLineLength;
    const bool show_file = readers.ShowFile;
    // One width problem a line: the viewer's count, else ShowFile's.
    int columns = readers.Viewer ? ScreenColumns(line) : 0;
    std::vector<size_t> not_available;
    if (show_file) {
      const DisplayLineOutline outline = OutlineDisplayLine(line);
      not_available = outline.NotAvailable;
      if (columns <= kScreenColumns) columns = ScreenColumns(outline.Text);
    }
    if (cut && (readers.Viewer || show_file)) {
      out.push_back({number, CutMessage(line.size())});
    } else if (columns > kScreenColumns) {
      out.push_back({number, WidthMessage(columns)});
    }
    if (!not_available.empty()) {
      out.push_back({number, NotAvailableMessage(line, not_available)});
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const FileProblem& a, const FileProblem& b) { return a.Line < b.Line; });
  return out;
}
