// The caller's search over a help library: every topic reachable from a
// catalogue (its entries and every sub-catalogue, each catalogue once) is
// searched in its description and in the file this caller would be shown,
// each file read once. A missing catalogue or topic file is skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/find/find_match.h"
#include "app/library/library.h"
#include "app/library/line_index.h"

struct FoundTopic {
  std::string name;         // the catalogue's name field (columns 1-12)
  std::string description;  // the catalogue's description
  std::string path;         // the file searched: the one this caller is shown
  int32_t first_line = -1;  // first line (from 0) holding any of the words; -1: none
  std::string catalogue;    // the catalogue file that lists it, and its entry number there
  int entry = 0;
};

struct FindResult {
  std::vector<FoundTopic> topics;  // in catalogue order, at most 99, one per file
  bool more = false;               // more topics matched than are listed
};

// The file a topic name shows this caller: the viewer's names for ANSI
// callers, ShowFile's for the others; empty when there is none.
std::string TopicFileForCaller(const std::string& name);

// Searches every topic reachable from the catalogue called catalogue_name
// ("" is TAVLIN) for topics holding every one of the words.
FindResult SearchLibrary(const std::string& catalogue_name, const FindWords& words);

// The next line after `after` that holds any of the words, wrapping to the
// first; -1 when no line holds one.
int32_t NextMatchingLine(TopicLines* lines, int32_t after, const FindWords& words);

// The results as a catalogue the menu can show.
CatalogueTable ResultsTable(const FindResult& result);
