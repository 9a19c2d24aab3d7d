// The sysop information screen: what it shows during its half-second hold
// (frame, title, labels and values in their colours, the BBS type written
// over in order), that the hold is a wait of the clock, and that it leaves a
// cleared screen and nothing for the caller.
#include "kit/console/sysop_info.h"

#include <gtest/gtest.h>

#include <vector>

#include "console_fixture.h"
#include "kit/bbs/drop_files.h"
#include "kit/console/window.h"
#include "platform/dos/wait.h"

namespace console_test {
namespace {

class SysopInfoTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    Door.UserName = "JOHN SMITH";
    Door.UserCity = "SPRINGFIELD";
    Door.BaudText = "300 BAUD,N,8,1";
    Door.SecurityLevel = 100;
    Door.TimeLeft = -5;
    Door.UserFlags[1] = "X-------";
    Door.UserFlags[2] = "-X------";
    Door.UserFlags[3] = "--X-----";
    Door.UserFlags[4] = "---X----";
    Door.OutBuffOn = true;
    Door.SysopKeysOn = false;
    Door.UserKeysOn = true;
    Door.LocalMode = false;
    Door.FossilActive = true;  // the port is open, as after OpenPort
    Door.BbsDirectory = "C:\\RA\\";
    Door.StartTime = "11:58:07";
    Door.StartDate = "03-14-24";
    Door.NodeNumber = "2";
  }

  // Shows the screen and returns the local screen as it was during the
  // final hold: every wait runs the before-block hooks first, and the hold
  // is the last wait before the screen is cleared.
  pc::VideoBuffer ShowAndCaptureHold() {
    pc::VideoBuffer held;
    const int hook = dos::AddBeforeBlockHook([&held] { held = pc::Video(); });
    start_ms = clock.MonotonicMs();
    SysopInfoScreen();
    end_ms = clock.MonotonicMs();
    dos::RemoveBeforeBlockHook(hook);
    return held;
  }

  static std::string At(const pc::VideoBuffer& v, int column, int line, int count) {
    return v.LineText(line).substr(column - 1, count);
  }
  static std::string Attrs(const pc::VideoBuffer& v, int column, int line, int count) {
    return v.LineAttrs(line).substr(column - 1, count);
  }

  int64_t start_ms = 0, end_ms = 0;
};

TEST_F(SysopInfoTest, ShowsTheCallInTheFrameThenClearsTheScreen) {
  const pc::VideoBuffer v = ShowAndCaptureHold();

  // The double frame over columns 1-79 of lines 2-14, bright white.
  EXPECT_EQ(At(v, 1, 2, 1), "\xC9");
  EXPECT_EQ(At(v, 79, 2, 1), "\xBB");
  EXPECT_EQ(At(v, 1, 14, 1), "\xC8");
  EXPECT_EQ(At(v, 79, 14, 1), "\xBC");
  EXPECT_EQ(At(v, 1, 8, 1), "\xBA");
  EXPECT_EQ(At(v, 30, 14, 1), "\xCD");
  EXPECT_EQ(Attrs(v, 1, 2, 1), "\x0F");
  // The title in the top edge.
  EXPECT_EQ(At(v, 5, 2, 17), "\xB9 Vexmar 3.2/b1 \xCC");
  EXPECT_EQ(Attrs(v, 5, 2, 17), "\x0F" + std::string(15, '\x0C') + "\x0F");

  struct Item {
    int column, line;
    std::string text;
    uint8_t attr;
  };
  const Item items[] = {
      {3, 4, "User:", 0x0E},         {13, 4, "JOHN SMITH", 0x02},   {3, 5, "Location:", 0x0E},
      {13, 5, "SPRINGFIELD", 0x02},  {3, 6, "Baud:", 0x0E},         {13, 6, "300", 0x02},
      {3, 7, "Security:", 0x0E},     {13, 7, "100", 0x02},          {3, 8, "Time:", 0x0E},
      {13, 8, "-5", 0x02},           {3, 9, "A-Flags:", 0x0E},      {13, 9, "X-------", 0x02},
      {3, 10, "B-Flags:", 0x0E},     {13, 10, "-X------", 0x02},    {3, 11, "C-Flags:", 0x0E},
      {13, 11, "--X-----", 0x02},    {3, 12, "D-Flags:", 0x0E},     {13, 12, "---X----", 0x02},
      {42, 4, "BBS Type:", 0x0E},    {54, 4, "      ", 0x02},  // no type set: empty
      {42, 5, "Buffers:", 0x0E},     {54, 5, "ON", 0x02},           {42, 6, "Sysop Keys:", 0x0E},
      {54, 6, "OFF", 0x02},          {42, 7, "User Keys:", 0x0E},   {54, 7, "ON", 0x02},
      {42, 8, "Local Mode:", 0x0E},  {54, 8, "OFF", 0x02},          {42, 9, "Exit Path:", 0x0E},
      {54, 9, "C:\\RA\\", 0x02},     {42, 10, "Start Time:", 0x0E}, {54, 10, "11:58:07", 0x02},
      {42, 11, "Start Date:", 0x0E}, {54, 11, "03-14-24", 0x02},    {42, 12, "Node:", 0x0E},
      {54, 12, "2", 0x02},
  };
  for (const Item& item : items) {
    const int n = static_cast<int>(item.text.size());
    EXPECT_EQ(At(v, item.column, item.line, n), item.text) << item.column << "," << item.line;
    if (item.text.find_first_not_of(' ') != std::string::npos) {
      EXPECT_EQ(Attrs(v, item.column, item.line, n), std::string(n, static_cast<char>(item.attr)))
          << item.text;
    }
  }

  EXPECT_EQ(At(v, 16, 6, 1), " ");  // the speed alone, before ",N,8,1"

  // Held for at least half a second by the clock, then cleared.
  EXPECT_GE(end_ms - start_ms, 500);
  for (int line = 1; line <= 25; ++line) EXPECT_EQ(ScreenText(line), "") << line;
  EXPECT_EQ(pc::WhereX(), 1);
  EXPECT_EQ(pc::WhereY(), 1);
  EXPECT_EQ(Sent(), "");
}

TEST_F(SysopInfoTest, BbsTypesAreWrittenOverOneAnotherInOrder) {
  struct Case {
    bool ra004, ra1, ra110, qbbs;
    std::string shown;
  };
  const Case cases[] = {
      {true, false, false, false, "RemoteAccess V0.04"},
      {false, true, false, false, "RemoteAccess V1.0x"},
      {false, true, true, false, "RemoteAccess V1.10"},
      {true, true, true, false, "RemoteAccess V1.10"},
      {false, false, false, true, "QuickBBS V2.75    "},
  };
  for (const Case& c : cases) {
    pc::Video().Clear();
    Door.IsRA004 = c.ra004;
    Door.IsRA1 = c.ra1;
    Door.UseronRA110 = c.ra110;
    Door.IsQBBS = c.qbbs;
    const pc::VideoBuffer v = ShowAndCaptureHold();
    EXPECT_EQ(At(v, 54, 4, 18), c.shown);
  }
}

TEST_F(SysopInfoTest, BaudWithoutABlankShowsNothingAndLongValuesRunOn) {
  Door.BaudText = "LOCAL";
  Door.OutBuffOn = true;
  Door.UserCity = std::string(70, 'c');  // from column 13 past the frame
  const pc::VideoBuffer v = ShowAndCaptureHold();
  EXPECT_EQ(At(v, 13, 6, 6), "      ");
  // The right half is written afterwards, over the location where they meet.
  EXPECT_EQ(At(v, 13, 5, 29), std::string(29, 'c'));
  EXPECT_EQ(At(v, 42, 5, 10), "Buffers:cc");
  EXPECT_EQ(At(v, 54, 5, 4), "ONcc");
  EXPECT_EQ(At(v, 1, 6, 2), "cc");  // the rest continues on the next line
}

TEST_F(SysopInfoTest, ASpeedWithoutLineSettingsIsShown) {
  for (const char* baud : {"57600", "57600,N,8,1"}) {
    Door.BaudText = baud;
    const pc::VideoBuffer v = ShowAndCaptureHold();
    EXPECT_EQ(At(v, 13, 6, 7), "57600  ") << baud;
  }
}

// A speed text that is no number shows up to its first blank.
TEST_F(SysopInfoTest, ASpeedTextThatIsNoNumberShowsUpToItsFirstBlank) {
  for (const char* baud : {"LOCAL MODE", "LOCAL ,N,8,1"}) {
    Door.BaudText = baud;
    const pc::VideoBuffer v = ShowAndCaptureHold();
    EXPECT_EQ(At(v, 13, 6, 7), "LOCAL  ") << baud;
  }
  Door.BaudText = "ISDN-LINE CONNECT";  // cut to six
  EXPECT_EQ(At(ShowAndCaptureHold(), 13, 6, 7), "ISDN-L ");
}

TEST_F(SysopInfoTest, ASpeedIsCutToSixCharacters) {
  Door.BaudText = "1234567890 BAUD";
  const pc::VideoBuffer v = ShowAndCaptureHold();
  EXPECT_EQ(At(v, 13, 6, 7), "123456 ");
}

// The drop-file reader shows the screen when an application has turned it on
// and the exit information is read, and builds the status texts after it.
TEST_F(SysopInfoTest, TheDropFileReaderShowsItOnlyWithTheExitInformation) {
  WriteFile("DORINFO1.DEF",
            "THE CELLAR BBS\r\nSAM\r\nSYSOP\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\n"
            "JOHN\r\nSMITH\r\nSPRINGFIELD\r\n1\r\n100\r\n45\r\n");
  WriteExitInfo(ExitInfo());
  for (bool read_exit_info : {true, false}) {
    Door.ShowSysopInfo = true;
    Door.ReadExitInfo = read_exit_info;
    pc::Video().Clear();
    VideoWrite(1, 20, 0x07, "before");
    bool held = false;
    pc::VideoBuffer during;
    const int hook = dos::AddBeforeBlockHook([&] {
      if (!held && pc::Video().LineText(2).substr(4, 17) == "\xB9 Vexmar 3.2/b1 \xCC") {
        held = true;
        during = pc::Video();
      }
    });
    GetDorinfo("1", dir);
    dos::RemoveBeforeBlockHook(hook);
    EXPECT_EQ(held, read_exit_info);
    if (held) {
      EXPECT_EQ(At(during, 13, 4, 10), "John Smith");
      EXPECT_EQ(At(during, 13, 6, 5), "2400 ");
      EXPECT_EQ(ScreenText(20), "");  // cleared afterwards
    } else {
      EXPECT_EQ(ScreenText(20), "before");
    }
    EXPECT_EQ(Door.StatusTexts[1][2].str(), "Sysop Name: Sam Sysop");
  }
}

}  // namespace
}  // namespace console_test
