// TAVLIN.CFG: the door's paths, menu header, scrolling speed and colours,
// and the settings after the sixth number.
#include "app/library/config.h"

#include <cstdint>
#include <memory>
#include <string>

#include "app/library/library.h"
#include "app/library/library_charset.h"
#include "app/library/settings.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/output.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"

namespace {

constexpr size_t kConfigLineLength = 128;
constexpr size_t kNoteLineLength = 255;
constexpr int kBadNumericFormat = 106;

// Reads TAVLIN.CFG as a text file, counting the lines it passes (a line
// ends at LF, at CR, or at CR LF), so every value knows its line.
class ConfigReader {
 public:
  explicit ConfigReader(dos::TextReader& file) : file_(file) {}
  int line() const { return line_; }

  std::string ReadLine(size_t max) {
    if (file_.Eof()) return std::string();
    ++line_;
    return file_.ReadLine(max);
  }

  // Reads one number token as a text file's Read of an integer does: every
  // character of code 32 or less is skipped, line ends included; the token
  // runs to the next such character; the rest of its line is then skipped.
  // End of file before a token reads as 0; a token that does not convert is
  // run-time error 106 (the reader is then past its line).
  void ReadNumber(ConfigurationFile::Number* number) {
    bool after_cr = false;
    while (!file_.Eof() && file_.Peek() <= ' ') {
      const int c = file_.Get();
      if (c == '\r' || (c == '\n' && !after_cr)) ++line_;
      after_cr = c == '\r';
    }
    if (file_.Eof()) return;
    number->Line = line_ + 1;
    while (!file_.Eof() && file_.Peek() > ' ') number->Token += static_cast<char>(file_.Get());
    const bool converts = ParseInteger(number->Token, &number->Value);
    // Past the line first, so a reader that looks on can read the next number.
    file_.ReadLine(kConfigLineLength);
    line_ = number->Line;
    if (!converts) {
      number->Bad = true;
      DOS_RUN_ERROR(kBadNumericFormat);
    }
  }

 private:
  dos::TextReader& file_;
  int line_ = 0;  // lines read so far, the current one included once begun
};

uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace

bool ConfigurationFile::Complete() const {
  return !Values.TextPath.empty() && !Values.CataloguePath.empty();
}

bool ReadConfigurationFile(const std::string& path, bool keep_notes, ConfigurationFile* file) {
  *file = ConfigurationFile();
  Configuration& c = file->Values;
  int reading = -1;  // the number being read
  try {
    std::unique_ptr<dos::TextReader> reader = dos::TextReader::Open(path);
    file->Opened = true;
    ConfigReader cfg(*reader);
    c.DorinfoPath = cfg.ReadLine(kConfigLineLength);
    c.CataloguePath = cfg.ReadLine(kConfigLineLength);
    c.TextPath = cfg.ReadLine(kConfigLineLength);
    // The header's bytes wait for the settings, which say how to read them.
    file->MenuHeaderBytes = cfg.ReadLine(RawLineBytes(true, kConfigLineLength));
    cfg.ReadLine(kConfigLineLength);  // line 5 is not used

    // The door ends at the first number that does not convert; the numbers
    // after it are still read, for the checker, which reports each of them.
    std::unique_ptr<dos::RunTimeFault> bad_number;
    for (reading = 0; reading < kConfigNumbers; ++reading) {
      try {
        cfg.ReadNumber(&file->Numbers[reading]);
      } catch (const dos::RunTimeFault& fault) {
        if (!bad_number && fault.number != kBadNumericFormat) throw;
        if (fault.number != kBadNumericFormat) break;
        if (!bad_number) {
          bad_number = std::make_unique<dos::RunTimeFault>(fault);
          file->BadNumber = reading;
        }
      }
    }
    c.MinScrollSpeed = static_cast<uint16_t>(file->Numbers[0].Value & 0xFFFF);
    c.DescColor = LowByte(file->Numbers[1].Value);
    c.PromptColor = LowByte(file->Numbers[2].Value);
    c.ViewTextColor = LowByte(file->Numbers[3].Value);
    c.UnderlineColor = LowByte(file->Numbers[4].Value);
    c.HeaderColor = LowByte(file->Numbers[5].Value);

    // What follows the sixth number, notes and settings; a file that ends
    // before it has nothing. After a number that does not convert the door
    // ends, but the rest is still read for the checker (the settings say how
    // the library's files are read); a fault there gives way to the first.
    auto read_rest = [&] {
      file->NotesFirstLine = cfg.line() + 1;
      if (file->Numbers[kConfigNumbers - 1].Line > 0) {
        while (!reader->Eof()) {
          std::string line = cfg.ReadLine(kNoteLineLength);
          ApplySettingLine(line, &c);
          if (keep_notes) file->Notes.push_back(std::move(line));
        }
      }
      reader->Close();
      file->ReadAsUtf8 = ReadsAsUtf8(LibraryEncodingOf(c), path);
      c.MenuHeader = LibraryLine(file->MenuHeaderBytes, file->ReadAsUtf8, kConfigLineLength);
      if (c.MenuHeader.empty()) c.MenuHeader = "Tavlin!";
    };
    if (bad_number) {
      try {
        read_rest();
      } catch (const dos::RunTimeFault&) {
      }
      throw *bad_number;
    }
    read_rest();
    file->Read = true;
  } catch (const dos::RunTimeFault& fault) {
    file->Fault = fault;
    if (fault.number == kBadNumericFormat && file->BadNumber < 0 && reading < kConfigNumbers) {
      file->BadNumber = reading;
    }
  }
  return file->Read;
}

bool ReadConfiguration() {
  LocalPrintLn(0, 7, 0, "\xFE Getting Configuration");
  SetColor(0, 7, 0);
  auto file = std::make_unique<ConfigurationFile>();
  // The run-time error goes on from where it was raised, as it would have
  // without the quiet reader in between.
  if (!ReadConfigurationFile("TAVLIN.CFG", false, file.get())) throw file->Fault;
  Config = file->Values;
  return file->Complete();
}
