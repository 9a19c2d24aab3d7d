// Shared fixture of the help door's tests: the terminal fixture (fake clock,
// fake FOSSIL driver, recorded local channel) for a remote ANSI caller on a
// 24-line screen, a temporary directory holding the catalogue and topic
// files, a configuration with five distinct colours, and a small model of
// the caller's screen that replays the bytes the caller received.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/door/door.h"
#include "app/door/menu.h"
#include "app/door/viewer.h"
#include "app/host/host.h"
#include "app/library/library.h"
#include "kit/terminal/terminal_test_fixture.h"
#include "support/temp_dir.h"

namespace app_test {

// The caller's screen as an ANSI terminal shows it: 80 columns, `rows` rows,
// with the attribute (background * 16 + foreground, + 128 for blink) of
// every cell. It knows the sequences the door sends: cursor position, up,
// erase to end of line, clear, colours; CR, LF, form feed and backspace.
class CallerScreen {
 public:
  explicit CallerScreen(int rows = 24) : rows_(rows) { Clear(); }

  void Feed(const std::string& bytes) {
    for (char ch : bytes) Byte(static_cast<uint8_t>(ch));
  }

  // Row r (from 1), trailing blanks removed.
  std::string Row(int r) const {
    std::string s = cells_[r - 1];
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Row r as it stands, all 80 columns.
  const std::string& FullRow(int r) const { return cells_[r - 1]; }
  uint8_t Attr(int column, int row) const { return attrs_[row - 1][column - 1]; }
  int CursorRow() const { return y_ + 1; }
  int CursorColumn() const { return x_ + 1; }

 private:
  void Clear() {
    cells_.assign(rows_, std::string(80, ' '));
    attrs_.assign(rows_, std::vector<uint8_t>(80, 0x07));
  }
  uint8_t Attribute() const {
    return static_cast<uint8_t>((blink_ ? 128 : 0) + bg_ * 16 + fg_ + (bold_ ? 8 : 0));
  }
  void LineFeed() {
    if (y_ + 1 < rows_) {
      ++y_;
      return;
    }
    cells_.erase(cells_.begin());
    attrs_.erase(attrs_.begin());
    cells_.push_back(std::string(80, ' '));
    attrs_.push_back(std::vector<uint8_t>(80, 0x07));
  }
  void Put(uint8_t c) {
    if (x_ >= 80) {
      x_ = 0;
      LineFeed();
    }
    cells_[y_][x_] = static_cast<char>(c);
    attrs_[y_][x_] = Attribute();
    ++x_;
  }
  static int Param(const std::vector<int>& p, size_t i, int dflt) {
    return i < p.size() && p[i] > 0 ? p[i] : dflt;
  }
  void Sequence(char final_byte, const std::vector<int>& p) {
    static const int kPcColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI digit -> PC colour
    switch (final_byte) {
      case 'H':
      case 'f':
        y_ = std::min(Param(p, 0, 1), rows_) - 1;
        x_ = std::min(Param(p, 1, 1), 80) - 1;
        break;
      case 'A':
        y_ = std::max(0, y_ - Param(p, 0, 1));
        break;
      case 'K':
        for (int x = x_; x < 80; ++x) {
          cells_[y_][x] = ' ';
          attrs_[y_][x] = Attribute();
        }
        break;
      case 'J':
        Clear();
        x_ = y_ = 0;
        break;
      case 'm':
        for (size_t i = 0; i < std::max<size_t>(p.size(), 1); ++i) {
          const int v = i < p.size() ? p[i] : 0;
          if (v == 0) {
            fg_ = 7;
            bg_ = 0;
            bold_ = blink_ = false;
          } else if (v == 1) {
            bold_ = true;
          } else if (v == 5) {
            blink_ = true;
          } else if (v >= 30 && v <= 37) {
            fg_ = kPcColor[v - 30];
          } else if (v >= 40 && v <= 47) {
            bg_ = kPcColor[v - 40];
          }
        }
        break;
      default:
        break;
    }
  }
  void Byte(uint8_t c) {
    if (state_ == 1) {
      state_ = c == '[' ? 2 : 0;
      params_.assign(1, 0);
      return;
    }
    if (state_ == 2) {
      if (c >= '0' && c <= '9') {
        params_.back() = params_.back() * 10 + (c - '0');
      } else if (c == ';') {
        params_.push_back(0);
      } else {
        state_ = 0;
        Sequence(static_cast<char>(c), params_);
      }
      return;
    }
    switch (c) {
      case 27:
        state_ = 1;
        break;
      case '\r':
        x_ = 0;
        break;
      case '\n':
        LineFeed();
        break;
      case '\f':
        Clear();
        x_ = y_ = 0;
        break;
      case 8:
        if (x_ > 0) --x_;
        break;
      case 7:
        break;
      default:
        Put(c);
    }
  }

  int rows_;
  std::vector<std::string> cells_;
  std::vector<std::vector<uint8_t>> attrs_;
  int x_ = 0, y_ = 0;
  int fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false;
  int state_ = 0;
  std::vector<int> params_;
};

// Attributes the door's colours give on the caller's screen.
constexpr uint8_t kBarAttr = 0x17;     // highlight bar: grey on blue
constexpr uint8_t kFooterAttr = 0x70;  // viewer header and footers: black on grey

class AppTest : public terminal_test::TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    Door.AnsiGraphics = true;
    Door.ScreenLength = 24;
    Door.StatusLineOn = true;
    Door.UserName = "ASTRID LINDQVIST";
    Door.UserCity = "NYHAMN, SWEDEN";
    // No BBS directory here: ShowFile is not to reload EXITINFO.BBS.
    Door.ReadExitInfo = false;
    Config = Configuration();
    Config.CataloguePath = dir.path() + "/";
    Config.TextPath = dir.path() + "/";
    Config.MenuHeader = "Help Topics";
    Config.MinScrollSpeed = 9600;
    Config.DescColor = 11;
    Config.PromptColor = 14;
    Config.ViewTextColor = 3;
    Config.UnderlineColor = 9;
    Config.HeaderColor = 12;
    Catalogue = CatalogueTable();
    Menu = MenuState();
    LeaveFlag = false;
    FirstShown = 1;
    ConnectSpeed = 9600;
  }

  // A catalogue of n topics, "TOPICnn" described as "Topic number nn",
  // loaded straight into the table.
  void UseCatalogue(int n) {
    Catalogue = CatalogueTable();
    Catalogue.EntryCount = static_cast<uint8_t>(n);
    for (int i = 1; i <= n; ++i) {
      const std::string nn = (i < 10 ? "0" : "") + std::to_string(i);
      Catalogue.EntryName[i] = "TOPIC" + nn + "     ";
      Catalogue.EntryDescription[i] = "Topic number " + nn;
    }
  }

  // A topic file TOPICnn.ANS whose only line names it.
  void WriteTopic(int i) {
    const std::string nn = (i < 10 ? "0" : "") + std::to_string(i);
    dir.Write("TOPIC" + nn + ".ANS", "This is topic " + nn + "\r\n");
  }

  // Runs TopicMenu with the caller's keys; the exit code of a Halt, or -1.
  int RunMenu(const std::string& keys) {
    driver->Type(keys);
    return HaltCode([] { TopicMenu(); });
  }

  CallerScreen Screen() const {
    CallerScreen s(Door.ScreenLength);
    s.Feed(Sent());
    return s;
  }

  static size_t Count(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (size_t p = haystack.find(needle); p != std::string::npos;
         p = haystack.find(needle, p + 1)) {
      ++n;
    }
    return n;
  }

  TempDir dir;
};

}  // namespace app_test
