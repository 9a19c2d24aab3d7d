// Help catalogue files (TAVLIN.DAT and its sub-catalogues): one topic per
// line, the file name in columns 1-12 and the description in columns 15-79.
#include "app/catalogue.h"

#include <memory>
#include <string>

#include "app/app_state.h"
#include "kit/terminal/output.h"
#include "platform/dos/files.h"

namespace {

constexpr size_t kLineLength = 255;
constexpr size_t kNameColumns = 12;
constexpr size_t kDescriptionStart = 14;  // column 15, counted from 0
constexpr size_t kDescriptionColumns = 65;

void StoreEntry(CatalogueTable& table, int index, const std::string& line) {
  table.EntryName[index] = line.substr(0, kNameColumns);
  table.EntryDescription[index] =
      line.size() > kDescriptionStart ? line.substr(kDescriptionStart, kDescriptionColumns)
                                      : std::string();
}

}  // namespace

void LoadCatalogue(const std::string& name) {
  LocalPrintLn(0, 7, 0, "\xFE Getting Help file info");
  const std::string base = name.empty() ? std::string("TAVLIN") : name;
  // The whole path is opened: a host directory may be far longer than the
  // 50 characters a DOS path was cut to.
  const std::string path = Config.CataloguePath + base + ".DAT";

  std::unique_ptr<dos::TextReader> file = dos::TextReader::Open(path);
  // Built aside and put in place whole, so the table never holds a mix of
  // two catalogues.
  auto table = std::make_unique<CatalogueTable>();
  int lines = 0;
  bool cut = false;
  do {
    const std::string line = file->ReadLine(kLineLength);
    if (lines < kMaxEntries) {
      StoreEntry(*table, ++lines, line);
    } else {
      // The menu's choices and two-digit entry reach 99 topics at most: the
      // first 99 are kept and the sysop is told the rest are left out.
      cut = true;
    }
  } while (!file->Eof());
  file->Close();
  table->EntryCount = static_cast<uint8_t>(lines);
  Catalogue = *table;
  if (cut) LocalPrintLn(0, 12, 0, "\xFE Only the first 99 topics of " + path + " are listed");
}
