// The help door on a real socket line in each character set: the viewer's
// help line and a topic's control bytes and box glyphs as a UTF-8 terminal
// needs them, ShowFile's content controls shown as glyphs while the kit's
// own controls still act, and the screen length taken from the line at the
// start of each menu page and each topic.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "app/app_fixture.h"
#include "kit/bbs/text_utils.h"
#include "kit/console/show_file.h"
#include "platform/fossil/fd_driver.h"

namespace {

using app_test::AppTest;

std::string Centred(const std::string& s) {
  return CenterText(s, 79);
}

// The caller on the other end of a socketpair, the door's end loaded as the
// socket driver (the BBS speaks telnet).
class WireTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    door_fd_ = sv[0];
    caller_ = sv[1];
    fossil::LoadDriver(fossil::MakeSocketDriver(door_fd_));
    fossil::SetCallerCharset(fossil::Charset::kUtf8);
  }
  void TearDown() override {
    fossil::LoadDriver(nullptr);
    close(door_fd_);
    close(caller_);
    AppTest::TearDown();
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(caller_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  std::string Wire() {
    fossil::FlushDriver();
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = recv(caller_, buf, sizeof buf, MSG_DONTWAIT)) > 0) out.append(buf, n);
    return out;
  }
  int door_fd_ = -1;
  int caller_ = -1;
};

TEST_F(WireTest, ViewerHelpLineAndTopicGlyphsInUtf8) {
  Door.LocalMode = false;
  dir.Write("BOX.ANS",
            "\x1B[1;33m\xC9\xCD\xCD\xBB\x1B[0m\r\n"
            "\xBA\xDB\xB2\xB1\xB0\xBA \xFE \x10\x11\x18\x19\x1E\x1F\x7F\r\n"
            "\xC8\xCD\xCD\xBC\r\n");
  Type("S");
  HaltCode([] { DisplayFile("BOX"); });
  const std::string wire = Wire();
  EXPECT_NE(wire.find(TrimRight(
                Centred("(8,↑)Up, (2,↓)Down, (9)PgUp, (3)PgDn, (7,Home)Top, (1,End)Bottom"))),
            std::string::npos)
      << wire;
  EXPECT_NE(wire.find("\x1B[1;33m╔══╗\x1B[0m\r\n"), std::string::npos) << wire;
  EXPECT_NE(wire.find("║█▓▒░║ ■ ►◄↑↓▲▼⌂\r\n"), std::string::npos) << wire;
  EXPECT_NE(wire.find("╚══╝\r\n"), std::string::npos) << wire;
  // No byte of the wire is CP437 above 127: it is all valid UTF-8 text.
  EXPECT_EQ(wire.find('\x18'), std::string::npos);
  EXPECT_EQ(wire.find('\x19'), std::string::npos);
  // The closing clear is black, and homes.
  EXPECT_NE(wire.rfind("\x1B[0;0;37;40m\x1B[2J\x1B[H"), std::string::npos);
}

// ShowFile: what no table of the kit acts on is content and shows as its
// glyph; Ctrl-L still clears (a form feed for a plain caller) and Ctrl-B
// still gives nothing; BEL, BS, HT, CR and LF stay controls.
TEST_F(WireTest, ShowFileContentControlsAreGlyphs) {
  Door.AnsiGraphics = false;
  Door.StatusLineOn = false;
  const std::string file(
      "a\x00\x0E\x0F\x10\x1D\x1C\x7F"
      "b\x07\x08\x09z\r\n\x0Cy\x02\r\n",
      20);
  dir.Write("CTRL.ASC", file);
  ShowFile(0, 0, 0, "ctrl", dir.path() + "/");
  EXPECT_EQ(Wire(), "a ♫☼►↔∟⌂b\x07\x08\x09z\r\n\fy\r\n");
}

// Each menu page is laid out with the length the line reports as it starts;
// a topic takes it as it opens.
class LineScreenTest : public AppTest {};

TEST_F(LineScreenTest, LengthTakenAtEachMenuPage) {
  Door.ScreenLengthGiven = false;
  UseCatalogue(40);
  driver->screen_rows = {15, 20};
  EXPECT_EQ(RunMenu("m"), 3);  // then nothing more: asleep at the keyboard
  const std::string& sent = Sent();
  // Page one: 15 rows, entries 1-8 and the prompt on row 13; page two: 20
  // rows, the prompt on row 18.
  const size_t first_prompt = sent.find("\x1B[13;0H");
  const size_t second_prompt = sent.find("\x1B[18;0H");
  ASSERT_NE(first_prompt, std::string::npos);
  ASSERT_NE(second_prompt, std::string::npos);
  EXPECT_LT(first_prompt, second_prompt);
  EXPECT_LT(sent.find("Topic number 08"), first_prompt);
  EXPECT_GT(sent.find("Topic number 09"), first_prompt);
  EXPECT_EQ(Door.ScreenLength, 20);
}

TEST_F(LineScreenTest, DropFileLengthWinsAndTopicsTakeTheLength) {
  Door.ScreenLengthGiven = true;
  UseCatalogue(40);
  driver->screen_rows = {15};
  RunMenu("");
  EXPECT_EQ(Door.ScreenLength, 24);
  EXPECT_NE(Sent().find("\x1B[22;0H"), std::string::npos);

  SetUp();
  Door.LocalMode = false;
  Door.ScreenLengthGiven = false;
  dir.Write("GUIDE.ANS", "one\r\n");
  driver->screen_rows = {18};
  driver->Type("S");
  HaltCode([] { DisplayFile("GUIDE"); });
  EXPECT_EQ(Door.ScreenLength, 18);
  EXPECT_NE(Sent().find("\x1B[17;1H"), std::string::npos);  // the footers end on row 18
  EXPECT_NE(Sent().find("\x1B[18;1H"), std::string::npos);
  EXPECT_EQ(Sent().find("\x1B[24;1H"), std::string::npos);
}

}  // namespace
