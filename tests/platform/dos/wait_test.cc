// The door's waits on a fake clock: what ends them, that they block for their
// whole timeout when nothing comes, and that output is flushed before they block.
#include "platform/dos/wait.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/dos/clock.h"
#include "platform/dos/signals.h"

namespace {

class WaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::SetClock(&clock);
    dos::InstallSignalHandlers();
    dos::ClearPendingTerminationForTests();
    hook = dos::AddBeforeBlockHook([this] { ++flushes; });
    ASSERT_EQ(pipe(fds), 0);
    source = dos::AddWaitSource({fds[0], [this] { return buffered; }, nullptr});
  }
  void TearDown() override {
    dos::RemoveWaitSource(source);
    dos::RemoveBeforeBlockHook(hook);
    close(fds[0]);
    close(fds[1]);
    dos::ClearPendingTerminationForTests();
    dos::SetClock(nullptr);
  }
  int64_t Now() { return clock.MonotonicMs(); }

  dos::FakeClock clock{{1992, 2, 6}, {14, 5, 9, 0}};
  int flushes = 0;
  bool buffered = false;
  int fds[2] = {-1, -1};
  int hook = 0, source = 0;
};

TEST_F(WaitTest, NothingThereBlocksTheWholeTimeoutAfterFlushing) {
  struct Case {
    int timeout;
    int64_t waited;
    int flushes;
  } cases[] = {{250, 250, 1}, {0, 0, 0}, {-1, 0, 1}};  // the fake clock cannot wait for ever
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeout);
    flushes = 0;
    const int64_t start = Now();
    EXPECT_FALSE(dos::WaitForInput(c.timeout));
    EXPECT_EQ(Now() - start, c.waited);
    EXPECT_EQ(flushes, c.flushes);
  }
}

TEST_F(WaitTest, InputEndsTheWaitAtOnce) {
  // Bytes on a descriptor, bytes already buffered in user space, a signal.
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  int64_t start = Now();
  EXPECT_TRUE(dos::WaitForInput(5000));
  EXPECT_EQ(Now(), start);
  char b;
  ASSERT_EQ(read(fds[0], &b, 1), 1);

  buffered = true;
  flushes = 0;
  EXPECT_TRUE(dos::WaitForInput(5000));
  EXPECT_EQ(Now(), start);
  EXPECT_EQ(flushes, 0);  // nothing blocked, so nothing had to be flushed
  buffered = false;

  raise(SIGTERM);
  EXPECT_TRUE(dos::WaitForInput(5000));
  EXPECT_EQ(Now(), start);
}

TEST_F(WaitTest, DelayWaitsItsTimeUnlessTheDoorIsBeingEnded) {
  int64_t start = Now();
  dos::Delay(1500);
  EXPECT_EQ(Now() - start, 1500);
  EXPECT_EQ(flushes, 1);
  dos::Delay(0);
  dos::Delay(-5);
  EXPECT_EQ(Now() - start, 1500);

  raise(SIGHUP);
  start = Now();
  dos::Delay(5000);
  EXPECT_EQ(Now(), start);
}

TEST_F(WaitTest, AHookMayRemoveItselfWhileTheHooksRun) {
  int runs = 0;
  int self = 0;
  self = dos::AddBeforeBlockHook([&] {
    ++runs;
    dos::RemoveBeforeBlockHook(self);
  });
  dos::RunBeforeBlockHooks();
  dos::RunBeforeBlockHooks();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(flushes, 2);
}

// A Delay watches a line for its hang-up without taking its keys: a caller
// who closed with keys still queued ends it at once, and the keys are still
// there to read; keys alone, or a pipe whose writer closed (its keys are read
// first), end no Delay and make it no spin: the clock runs the whole delay.
TEST_F(WaitTest, ADelayEndsWhenALineHangsUpAndLeavesItsKeys) {
  struct Case {
    const char* name;
    bool socket;       // a socketpair (else a pipe)
    bool close_other;  // the caller's side closes after typing
    int64_t waited;
    bool hung_up;
  } cases[] = {
      {"socket, keys queued, caller gone", true, true, 0, true},
      {"socket, keys queued, caller there", true, false, 2000, false},
      {"pipe, keys queued, writer gone", false, true, 2000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int line[2];
    if (c.socket) {
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);
    } else {
      ASSERT_EQ(pipe(line), 0);
    }
    ASSERT_EQ(write(line[1], "12", 2), 2);
    if (c.close_other) close(line[1]);
    int hang_ups = 0;
    const int id = dos::AddWaitSource({line[0], [] { return false; }, [&] { ++hang_ups; }});
    const int64_t before = Now();
    dos::Delay(2000);
    EXPECT_EQ(Now() - before, c.waited);
    EXPECT_EQ(hang_ups, c.hung_up ? 1 : 0);
    char keys[3] = {};
    EXPECT_EQ(read(line[0], keys, 2), 2);
    EXPECT_STREQ(keys, "12");
    dos::RemoveWaitSource(id);
    close(line[0]);
    if (!c.close_other) close(line[1]);
  }
}

// A signal that comes after the Delay looked at the flag and before its poll
// blocks (here: raised from inside the poll, before it looks) ends the delay
// at once: the delay polls the signal pipe too.
class SignalInPollClock : public dos::FakeClock {
 public:
  SignalInPollClock() : FakeClock({1992, 2, 6}, {14, 5, 9, 0}) {}
  int signal = 0;
  int Poll(pollfd* fds, int count, int timeout_ms) override {
    if (signal != 0) {
      raise(signal);
      signal = 0;
    }
    return FakeClock::Poll(fds, count, timeout_ms);
  }
};

TEST_F(WaitTest, ASignalJustBeforeTheDelaysPollEndsItAtOnce) {
  SignalInPollClock racing;
  dos::SetClock(&racing);
  racing.signal = SIGTERM;
  const int64_t start = racing.MonotonicMs();
  dos::Delay(2000);
  EXPECT_EQ(racing.MonotonicMs() - start, 0);
  EXPECT_EQ(dos::PendingTermination(), SIGTERM);
  // While the exit procedure runs, a byte left in the pipe is no signal: the
  // delay runs its whole time without a spin.
  dos::SetExiting(true);
  const int64_t exiting = racing.MonotonicMs();
  dos::Delay(2000);
  EXPECT_EQ(racing.MonotonicMs() - exiting, 2000);
  EXPECT_LE(racing.polls_with_timeout(), 2);
  dos::SetExiting(false);
  dos::SetClock(&clock);
}

// What poll says of a line: only the other side's going counts as a hang-up.
TEST(LineClosed, OnlyTheOtherSideGoingIsAHangUp) {
  EXPECT_TRUE(dos::LineClosed(POLLIN | POLLRDHUP));   // TCP, closed with keys queued
  EXPECT_TRUE(dos::LineClosed(POLLHUP | POLLERR));    // a pty whose master closed
  EXPECT_TRUE(dos::LineClosed(POLLNVAL));
  EXPECT_FALSE(dos::LineClosed(POLLIN));              // keys waiting
  EXPECT_FALSE(dos::LineClosed(POLLHUP));             // a pipe whose writer closed
  EXPECT_FALSE(dos::LineClosed(0));
}

}  // namespace
