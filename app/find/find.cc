// The search's flow at the menu: the question, the messages, the results as
// a menu of their own, and a result opened in the viewer.
#include "app/find/find.h"

#include <memory>

#include "app/door/door.h"
#include "app/door/menu.h"
#include "app/door/usage_events.h"
#include "app/door/viewer.h"
#include "app/find/find_search.h"
#include "app/library/catalogue.h"
#include "app/library/library.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/line_input.h"
#include "kit/terminal/output.h"
#include "platform/dos/wait.h"

namespace {

constexpr int16_t kLongestWords = 30;
constexpr int kMessageMs = 2000;

// The results on screen, and those of a new search waiting to replace them.
FindWords ShownWords;
FindResult Shown;
FindWords PendingWords;
FindResult Pending;

int L() {
  return Door.ScreenLength;
}

// A message for two seconds: on the prompt lines for ANSI callers, on the
// next line for the others; the menu page is drawn again afterwards.
void Message(const std::string& text) {
  if (Door.AnsiGraphics) {
    ClearPromptLines(7);
    AnsiGotoXY(L() - 2, 0);
    PrintLn(0, Config.PromptColor, 0, CenterText(text, 79));
  } else {
    PrintLn(0, Config.PromptColor, 0, text);
  }
  dos::Delay(kMessageMs);
}

std::string AskFindWhat() {
  if (Door.AnsiGraphics) {
    ClearPromptLines(Config.PromptColor);
    AnsiGotoXY(L() - 2, 0);
  }
  Print(0, Config.PromptColor, 0, "Find what? ");
  return InputLine("", 0, kLongestWords, true);
}

}  // namespace

bool AskAndSearch() {
  const FindWords words = ParseFindWords(AskFindWhat());
  if (words.empty()) return false;
  FindResult found = SearchLibrary(LoadedCatalogueName(), words);
  if (Usage != nullptr) Usage->Searched(words.shown, static_cast<int>(found.topics.size()));
  if (found.topics.empty()) {
    Message("Nothing found for: " + words.shown);
    return false;
  }
  if (found.more) Message("More than 99 topics found: the first 99 are listed");
  PendingWords = words;
  Pending = std::move(found);
  return true;
}

namespace {

// The menu as the caller left it, put back whole on every way out.
class KeepMenu {
 public:
  KeepMenu()
      : catalogue_(std::make_unique<CatalogueTable>(Catalogue)),
        first_shown_(FirstShown),
        menu_(Menu) {}
  ~KeepMenu() {
    Catalogue = *catalogue_;
    FirstShown = first_shown_;
    Menu = menu_;
    Shown = FindResult();
  }
  KeepMenu(const KeepMenu&) = delete;
  KeepMenu& operator=(const KeepMenu&) = delete;

 private:
  std::unique_ptr<CatalogueTable> catalogue_;
  uint8_t first_shown_;
  MenuState menu_;
};

}  // namespace

void BrowseResults() {
  KeepMenu keep;
  MenuEnd end;
  do {
    ShownWords = PendingWords;
    Shown = std::move(Pending);
    Pending = FindResult();
    Catalogue = ResultsTable(Shown);
    Menu = MenuState();
    Menu.Results = true;
    Menu.Header = "Topics with: " + ShownWords.shown;
    Menu.OpenEntry = ShowFoundTopic;
    FirstShown = 1;
    end = MenuLoop();
  } while (end == MenuEnd::kAgain);
}

void ShowFoundTopic(int entry) {
  if (entry < 1 || entry > static_cast<int>(Shown.topics.size())) return;
  const FoundTopic& topic = Shown.topics[static_cast<size_t>(entry - 1)];
  // The viewer opens the topic at its first matching line and F jumps to
  // the next one, for as long as the topic is shown however it is left.
  class Marker : public ViewerMarker {
   public:
    Marker(const FindWords& words, int32_t line) : words_(words), line_(line) {
      ViewerSearch = this;
    }
    ~Marker() override { ViewerSearch = nullptr; }
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;
    int32_t OpenLine() const override { return line_; }
    int32_t NextLine(TopicLines* lines, int32_t after) override {
      return NextMatchingLine(lines, after, words_);
    }
    std::string PlainText(const std::string& line) const override { return VisibleText(line); }

   private:
    const FindWords words_;
    const int32_t line_;
  } marker(ShownWords, topic.first_line);
  ShowTopic(topic.name,
            {TopicFrom::kSearch, topic.catalogue, topic.entry, topic.name, topic.description});
}

namespace {

// F at the menu: the question, then the results as a menu of their own; F
// there replaces them with the new results.
MenuKeyEnd FindKey() {
  if (!AskAndSearch()) return MenuKeyEnd::kPageAgain;
  if (Menu.Results) return MenuKeyEnd::kEndLoop;
  BrowseResults();
  return LeaveFlag ? MenuKeyEnd::kLeave : MenuKeyEnd::kPageAgain;
}

bool FindOffered() { return Config.FindOn || Menu.Results; }

}  // namespace

void AddSearchToMenu() {
  MenuKey key;
  key.Key = 'F';
  key.Words = "[F] to find";
  key.Offered = FindOffered;
  key.Run = FindKey;
  AddMenuKey(key);
}
