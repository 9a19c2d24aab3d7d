// Help catalogue files (TAVLIN.DAT and its sub-catalogues): one topic per
// line, the file name in columns 1-12 and the description in columns 15-79.
#include "app/library/catalogue.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/library/library_charset.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/output.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"

namespace {

constexpr size_t kLineLength = 255;
constexpr size_t kKeptLineLength = 4096;
constexpr size_t kNameColumns = 12;
constexpr size_t kDescriptionStart = 14;  // column 15, counted from 0
constexpr size_t kDescriptionColumns = 65;

// The name columns are taken from the line as written; a UTF-8 description
// is decoded after them, so a fallback of more than one character never
// moves the description's column.
void StoreEntry(CatalogueTable& table, int index, const std::string& line, bool utf8) {
  table.EntryName[index] = line.substr(0, kNameColumns);
  if (utf8) {
    table.EntryDescription[index] =
        line.size() > kDescriptionStart
            ? LibraryLine(line.substr(kDescriptionStart), true, kDescriptionColumns)
            : std::string();
    return;
  }
  const std::string cut = line.substr(0, kLineLength);
  table.EntryDescription[index] = cut.size() > kDescriptionStart
                                      ? cut.substr(kDescriptionStart, kDescriptionColumns)
                                      : std::string();
}

// Reads the open file into *out: the first 99 lines as the menu's entries,
// and with keep_lines every line (for readers that look at what the menu
// cuts).
void ReadEntries(dos::TextReader& reader, CatalogueFile* out, bool keep_lines, bool utf8) {
  int lines = 0;
  const size_t raw = RawLineBytes(utf8, kLineLength);
  do {
    std::string line = reader.ReadLine(keep_lines ? std::max(kKeptLineLength, raw) : raw);
    if (lines < kMaxEntries) {
      StoreEntry(out->Table, ++lines, line, utf8);
    } else {
      // The menu's choices and two-digit entry reach 99 topics at most: the
      // first 99 are kept and the sysop is told the rest are left out.
      out->Cut = true;
    }
    if (keep_lines) out->Lines.push_back(std::move(line));
  } while (!reader.Eof());
  out->Table.EntryCount = static_cast<uint8_t>(lines);
}

std::string& Loaded() {
  static std::string name;
  return name;
}

}  // namespace

const std::string& LoadedCatalogueName() { return Loaded(); }

std::string CatalogueFilePath(const std::string& name) {
  const std::string base = name.empty() ? std::string("TAVLIN") : name;
  // The whole path: a host directory may be far longer than the 50
  // characters a DOS path was cut to.
  return Config.CataloguePath + base + ".DAT";
}

bool IsSubCatalogueEntry(const std::string& entry_name) {
  return !entry_name.empty() && entry_name[0] == '*';
}

std::string SubCatalogueName(const std::string& entry_name) {
  if (!IsSubCatalogueEntry(entry_name)) return std::string();
  return TrimRight(entry_name.substr(1));
}

bool ReadCatalogueFile(const std::string& path, CatalogueFile* file) {
  *file = CatalogueFile();
  try {
    std::unique_ptr<dos::TextReader> reader = dos::TextReader::Open(path);
    file->Opened = true;
    file->ReadAsUtf8 = LibraryFileIsUtf8(path);
    ReadEntries(*reader, file, true, file->ReadAsUtf8);
    reader->Close();
    return true;
  } catch (const dos::RunTimeFault& fault) {
    file->Fault = fault.number;
    return false;
  }
}

void LoadCatalogue(const std::string& name) {
  LocalPrintLn(0, 7, 0, "\xFE Getting Help file info");
  const std::string path = CatalogueFilePath(name);

  std::unique_ptr<dos::TextReader> file = dos::TextReader::Open(path);
  // Built aside and put in place whole, so the table never holds a mix of
  // two catalogues.
  auto read = std::make_unique<CatalogueFile>();
  ReadEntries(*file, read.get(), false, LibraryFileIsUtf8(path));
  file->Close();
  Catalogue = read->Table;
  Loaded() = name;
  if (read->Cut) LocalPrintLn(0, 12, 0, "\xFE Only the first 99 topics of " + path + " are listed");
}
