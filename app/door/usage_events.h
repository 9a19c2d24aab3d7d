// What the door tells of the caller's way through it (the topics opened and
// left, the catalogues entered, the searches): a small interface the
// start-up hands the door when the sysop keeps a usage log. Null, as it is
// without one, tells nobody and changes nothing.
#pragma once

#include <cstdint>
#include <string>

// Where a topic was chosen.
enum class TopicFrom { kMenu, kSearch, kCommandLine };

// A topic as it is opened: the catalogue it was chosen from ("" for one
// named on the command line), its entry number there (0: none), the name and
// the description as the catalogue holds them.
struct TopicOpening {
  TopicFrom From = TopicFrom::kCommandLine;
  std::string Catalogue;
  int Entry = 0;
  std::string Name;
  std::string Description;
};

// How long the topic was shown; for the ANSI viewer also the furthest line
// reached (lines counted from 1) and the file's line count, otherwise -1.
struct TopicStay {
  int64_t Milliseconds = 0;
  int32_t FurthestLine = -1;
  int32_t LineCount = -1;
};

class UsageEvents {
 public:
  virtual ~UsageEvents() = default;
  virtual void TopicOpened(const TopicOpening& topic) = 0;
  // Runs however the topic is left (a hang-up unwinds through it too), so
  // it must never end the program itself.
  virtual void TopicLeft(const TopicOpening& topic, const TopicStay& stay) = 0;
  // A sub-catalogue entry chosen at the menu: the catalogue it loads, and
  // the catalogue and entry it was chosen from.
  virtual void CatalogueEntered(const std::string& catalogue, const std::string& from,
                                int entry) = 0;
  // A search: the words as the caller typed them, and the topics found.
  virtual void Searched(const std::string& words, int found) = 0;
};

// The usage log's events, or null; the start-up sets it.
extern UsageEvents* Usage;
