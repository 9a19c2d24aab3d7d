// The read-only walk over the catalogues of a help library. Catalogues are
// told apart by their file path, case-blind (the files layer matches names
// case-blind, so TAVLIN.DAT and tavlin.dat are one file).
#include "app/library/library_walk.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kit/bbs/text_utils.h"

namespace {

class Walk {
 public:
  explicit Walk(LibraryVisitor& visitor) : visitor_(visitor) {}

  // Reads and visits one catalogue and, in entry order, the catalogues it
  // names. The catalogue's own key is on the stack while its entries are
  // visited, so an entry that leads back to it is a loop.
  bool Visit(const std::string& path, const std::string& from_path, int from_line) {
    auto file = std::make_unique<CatalogueFile>();
    if (!ReadCatalogueFile(path, file.get())) {
      visitor_.OnMissingCatalogue(from_path, from_line, path, file->Fault);
      return false;
    }
    const std::string key = UpperText(path);
    taken_.insert(key);
    inside_.push_back(key);
    visitor_.OnCatalogue(path, *file);
    const CatalogueTable& table = file->Table;
    for (int i = 1; i <= table.EntryCount; ++i) {
      if (!IsSubCatalogueEntry(table.EntryName[i])) {
        visitor_.OnTopic(path, i, table.EntryName[i], table.EntryDescription[i]);
        continue;
      }
      const std::string sub = SubCatalogueName(table.EntryName[i]);
      const std::string sub_path = CatalogueFilePath(sub);
      const std::string sub_key = UpperText(sub_path);
      if (taken_.count(sub_key)) {
        bool loop = false;
        for (const std::string& k : inside_) loop = loop || k == sub_key;
        visitor_.OnRepeatedCatalogue(path, i, sub_path, loop);
        continue;
      }
      Visit(sub_path, path, i);
    }
    inside_.pop_back();
    return true;
  }

 private:
  LibraryVisitor& visitor_;
  std::set<std::string> taken_;      // every catalogue read so far
  std::vector<std::string> inside_;  // the catalogues whose entries are being visited
};

}  // namespace

bool WalkLibrary(const std::string& name, LibraryVisitor& visitor) {
  Walk walk(visitor);
  return walk.Visit(CatalogueFilePath(name), std::string(), 0);
}
