// The search over a help library, on the read-only catalogue walk and the
// viewer's buffered line reader.
#include "app/find/find_search.h"

#include <map>
#include <set>

#include "app/door/viewer.h"
#include "app/library/library_walk.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/text_utils.h"
#include "kit/console/show_file.h"
#include "platform/dos/exit.h"

namespace {

class Searcher : public LibraryVisitor {
 public:
  explicit Searcher(const FindWords& words) : words_(words) {}

  void OnTopic(const std::string& catalogue_path, int line, const std::string& name,
               const std::string& description) override {
    if (result_.more) return;
    const std::string path = TopicFileForCaller(name);
    if (path.empty()) return;
    const std::string key = UpperText(path);
    // One entry per file: a file two catalogues name is listed once.
    if (listed_.count(key)) return;

    const uint32_t in_description = WordsInLine(words_, description, &scratch_);
    // Each file is read once; another entry naming it is searched in its own
    // description and in what the file was found to hold.
    auto read = files_.find(key);
    if (read == files_.end()) read = files_.emplace(key, ReadFile(path, in_description)).first;
    const FileWords& file = read->second;
    if (!file.readable || (in_description | file.mask) != words_.AllMask()) return;
    listed_.insert(key);
    if (static_cast<int>(result_.topics.size()) == kMaxEntries) {
      result_.more = true;
      return;
    }
    result_.topics.push_back(
        FoundTopic{name, description, path, file.first_line, catalogue_path, line});
  }

  FindResult& result() { return result_; }

 private:
  struct FileWords {
    bool readable = false;
    uint32_t mask = 0;        // the words the lines read hold
    int32_t first_line = -1;  // the first line holding one
  };

  // Reads the file until every word is found (with those of the entry's
  // description) and the first line holding one is known. A file read to
  // its end has every word it holds in the mask; one that stopped early
  // gave its entry a match, so it is listed and not asked about again.
  FileWords ReadFile(const std::string& path, uint32_t in_description) {
    FileWords file;
    const uint32_t all = words_.AllMask();
    try {
      ReadTopicLinesOnce(path, [&](int32_t i, const std::string& text) {
        const uint32_t here = WordsInLine(words_, text, &scratch_);
        if (here != 0 && file.first_line < 0) file.first_line = i;
        file.mask |= here;
        return !((in_description | file.mask) == all && file.first_line >= 0);
      });
    } catch (const dos::RunTimeFault&) {
      return FileWords();  // unreadable: skipped like a missing file
    }
    file.readable = true;
    return file;
  }

  const FindWords& words_;
  FindResult result_;
  std::map<std::string, FileWords> files_;  // the files read, by path upper-cased
  std::set<std::string> listed_;            // the files in the results
  std::string scratch_;
};

}  // namespace

std::string TopicFileForCaller(const std::string& name) {
  if (Door.AnsiGraphics) {
    const std::string path = ResolveTopicFile(name);
    return FileOpens(path) ? path : std::string();
  }
  bool ansi_variant = false;
  const std::string path =
      DisplayFileName(Cut255(TrimRight(name)), Cut255(Config.TextPath), false, &ansi_variant);
  return FileOpens(path) ? path : std::string();
}

FindResult SearchLibrary(const std::string& catalogue_name, const FindWords& words) {
  Searcher searcher(words);
  if (!words.empty()) WalkLibrary(catalogue_name, searcher);
  return searcher.result();
}

int32_t NextMatchingLine(TopicLines* lines, int32_t after, const FindWords& words) {
  const int32_t total = LineCount(*lines);
  std::string scratch;
  for (int32_t step = 1; step <= total; ++step) {
    int32_t i = after + step;
    if (i >= total || i < 0) i = ((i % total) + total) % total;
    if (WordsInLine(words, ReadLineAt(lines, i), &scratch) != 0) return i;
  }
  return -1;
}

CatalogueTable ResultsTable(const FindResult& result) {
  CatalogueTable table;
  int n = 0;
  for (const FoundTopic& t : result.topics) {
    if (n == kMaxEntries) break;
    ++n;
    table.EntryName[n] = t.name;
    table.EntryDescription[n] = t.description;
  }
  table.EntryCount = static_cast<uint8_t>(n);
  return table;
}
