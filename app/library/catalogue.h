// Help catalogue files: TAVLIN.DAT and its sub-catalogues.
#pragma once

#include <string>
#include <vector>

#include "app/library/library.h"

// A catalogue file as the door reads it, taken without a word on the console
// and without ending the program, for readers that only look (the library
// checker, the search).
struct CatalogueFile {
  bool Opened = false;
  int Fault = 0;                   // the run-time error number when it could not be read
  std::vector<std::string> Lines;  // every line in order, up to 4096 characters each
  CatalogueTable Table;            // the entries the menu would list: the first 99 lines
  bool Cut = false;                // more than 99 lines
  bool ReadAsUtf8 = false;         // read as UTF-8 (Library-charset); Lines hold the bytes as written
};

// The file a catalogue name stands for ("" is TAVLIN): in the catalogue
// directory, with ".DAT" added.
std::string CatalogueFilePath(const std::string& name);
// Reads a catalogue file quietly; false (with file->Fault set) when it cannot
// be opened or read.
bool ReadCatalogueFile(const std::string& path, CatalogueFile* file);
// An entry whose name starts with '*' names a sub-catalogue; any other entry
// is a topic.
bool IsSubCatalogueEntry(const std::string& entry_name);
// The catalogue a sub-catalogue entry opens ("" for a bare '*', the main
// catalogue; "" too for a topic).
std::string SubCatalogueName(const std::string& entry_name);

// Loads a catalogue into the menu's table, telling the sysop; a catalogue
// that cannot be read ends the door with its run-time error.
void LoadCatalogue(const std::string& name);
// The name LoadCatalogue last loaded ("" before any load, or for TAVLIN).
const std::string& LoadedCatalogueName();
