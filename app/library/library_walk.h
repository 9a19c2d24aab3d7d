// A read-only walk over a help library: from one catalogue through every
// sub-catalogue it reaches, each catalogue once, without a word on the
// console and without ending the program on a file that is missing. The
// library checker and the caller's search both walk the library this way.
#pragma once

#include <string>

#include "app/library/catalogue.h"

class LibraryVisitor {
 public:
  virtual ~LibraryVisitor() = default;
  // A catalogue that was read, before its entries are visited; once per walk.
  virtual void OnCatalogue(const std::string& path, const CatalogueFile& file) {}
  // A menu entry that is a topic (line counts from 1; the name as the menu
  // holds it, columns 1-12).
  virtual void OnTopic(const std::string& catalogue_path, int line, const std::string& name,
                       const std::string& description) {}
  // A catalogue that cannot be read: the start one (from_path empty, line 0)
  // or one a sub-catalogue entry names.
  virtual void OnMissingCatalogue(const std::string& from_path, int line, const std::string& path,
                                  int fault) {}
  // A sub-catalogue entry naming a catalogue the walk has already taken:
  // loop is true when it leads back to one the walk is still inside.
  virtual void OnRepeatedCatalogue(const std::string& from_path, int line, const std::string& path,
                                   bool loop) {}
};

// Walks from the catalogue called name ("" is TAVLIN), depth first in entry
// order. Only the entries the menu would list (the first 99 lines) are
// followed. Returns false when the start catalogue cannot be read.
bool WalkLibrary(const std::string& name, LibraryVisitor& visitor);
