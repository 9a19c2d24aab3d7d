// The DEBUG display's wait for Enter against every kind of local keyboard:
// none at all, a key script that has ended (with or without keys), one that
// brings Enter later, and one that stays open without it; and keys the
// caller typed meanwhile, which neither end the wait nor make it spin.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/app_fixture.h"
#include "app/host/parameters.h"
#include "platform/pc/keyboard.h"

namespace {

using app_test::AppTest;

// Thrown from the fake clock's timeline when the wait is still going.
struct StillWaiting {};

constexpr int64_t kGiveUpMs = 3 * 3600 * 1000;

class DebugWaitTest : public AppTest {
 protected:
  void TearDown() override {
    ClosePipe();
    AppTest::TearDown();
  }
  // The local keyboard on a fresh pipe holding `bytes`; `ended`: its writer
  // is closed, the script is over.
  void OpenKeyScript(const std::string& bytes, bool ended) {
    ClosePipe();
    ASSERT_EQ(pipe(keys_), 0);
    ASSERT_EQ(write(keys_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    if (ended) CloseWriter();
    pc::OpenKeyboard(pc::KeySource::kStream, keys_[0]);
  }
  void CloseWriter() {
    if (keys_[1] >= 0) close(keys_[1]);
    keys_[1] = -1;
  }
  void ClosePipe() {
    pc::CloseKeyboard();
    CloseWriter();
    if (keys_[0] >= 0) close(keys_[0]);
    keys_[0] = -1;
  }
  // True when ShowDebugInfo returned before hours of the fake clock passed.
  bool Returns() {
    // The give-up is disarmed when this call is over, so a later call is
    // not cut short by it.
    auto armed = std::make_shared<bool>(true);
    clock.After(kGiveUpMs, [armed] {
      if (*armed) throw StillWaiting();
    });
    try {
      ShowDebugInfo();
    } catch (const StillWaiting&) {
      *armed = false;
      return false;
    }
    *armed = false;
    return local.find("Press [Enter] to continue:") != std::string::npos;
  }
  std::string KeysLeft() {
    std::string left;
    while (pc::KeyPressed()) left += static_cast<char>(pc::ReadKey());
    return left;
  }
  int keys_[2] = {-1, -1};
};

TEST_F(DebugWaitTest, WithoutAnyLocalKeyboardTheDoorGoesOnAtOnce) {
  const int64_t start = clock.MonotonicMs();
  EXPECT_FALSE(pc::KeyboardAvailable());
  EXPECT_TRUE(Returns());
  EXPECT_EQ(clock.MonotonicMs(), start);  // no wait for a key that cannot come
}

TEST_F(DebugWaitTest, AnEndedKeyScriptCountsAsNoKeyboardAndGivesNoPhantomKeys) {
  struct Case {
    const char* name;
    std::string script;
  };
  for (const Case& c : {Case{"empty", ""}, Case{"no Enter", "ab"},
                        Case{"cut-off extended key", std::string("x\0", 2)}}) {
    SCOPED_TRACE(c.name);
    OpenKeyScript(c.script, true);
    EXPECT_TRUE(Returns());
    EXPECT_EQ(KeysLeft(), "");
    EXPECT_FALSE(pc::KeyboardAvailable());
  }
}

TEST_F(DebugWaitTest, AnOpenKeyboardIsWaitedOnUntilEnter) {
  OpenKeyScript("q\rz", false);
  EXPECT_TRUE(Returns());
  EXPECT_EQ(KeysLeft(), "z");  // keys after Enter are for the door

  // No key yet: the wait goes on (and only blocks: the clock jumps).
  EXPECT_FALSE(Returns());

  // Enter a minute later ends it.
  const int fd = keys_[1];
  clock.After(60000, [fd] { ASSERT_EQ(write(fd, "\r", 1), 1); });
  local.clear();
  EXPECT_TRUE(Returns());
}

TEST_F(DebugWaitTest, CallerKeysDoNotEndTheWaitNorKeepItAwake) {
  // The caller's key stays on the line while the sysop reads the screen; the
  // wait blocks on the keyboard alone. (Waiting on every source would return
  // at once for ever on the caller's key, the fake clock standing still.)
  driver->Type("x");
  OpenKeyScript("", false);
  const int fd = keys_[1];
  clock.After(30000, [fd] { ASSERT_EQ(write(fd, "\r", 1), 1); });
  const int64_t start = clock.MonotonicMs();
  ASSERT_EXIT(
      {
        alarm(20);  // a spinning wait is killed instead of hanging the suite
        _exit(Returns() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(Returns());
  EXPECT_GE(clock.MonotonicMs() - start, 30000);
  EXPECT_EQ(driver->incoming.size(), 1u);
}

}  // namespace
