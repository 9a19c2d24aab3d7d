// The kit's FOSSIL routines over the scripted driver: the open probes and
// the close that follows from them, the registers of each call, the status
// bits, the transmit with its wait for room and its time-outs, local mode,
// and the routines on a real line that hangs up.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/terminal/fossil.h"
#include "kit/terminal/keys.h"
#include "platform/dos/clock.h"
#include "platform/dos/exit.h"
#include "platform/dos/signals.h"
#include "platform/fossil/fake_driver.h"
#include "platform/fossil/line_support.h"
#include "support/halt_code.h"

namespace {

class KitFossilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Door = DoorState();
    Door.LocalMode = false;
    Door.FossilActive = true;  // the port is open, as after OpenPort
    Door.ComPort = 2;
    dos::SetClock(&clock);
    dos::ClearPendingTerminationForTests();
    driver = &fossil::LoadFakeDriver();
  }
  void TearDown() override {
    fossil::LoadDriver(nullptr);
    dos::SetClock(nullptr);
  }
  dos::FakeClock clock{{2024, 1, 1}, {12, 0, 0, 0}};
  fossil::FakeDriver* driver = nullptr;
};

struct ProbeCase {
  const char* name;
  bool answers_1c, answers_04;
  std::vector<uint8_t> open_calls;
  bool active;
  uint8_t close_call;
};

// 0x1C is tried first, then 0x04; the call on the real port decides; the
// close is one function up from the one that opened.
TEST_F(KitFossilTest, OpenProbesAndTheMatchingClose) {
  const std::vector<ProbeCase> cases = {
      {"answers 0x1C", true, true, {0x1C, 0x1C}, true, 0x1D},
      {"answers only 0x04", false, true, {0x1C, 0x04, 0x04}, true, 0x05},
      {"answers nothing", false, false, {0x1C, 0x04, 0x04}, false, 0x05},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver = &fossil::LoadFakeDriver();
    driver->answers_1c = c.answers_1c;
    driver->answers_04 = c.answers_04;
    Door.FossilActive = false;
    EXPECT_EQ(OpenPort(), c.active);
    EXPECT_EQ(driver->Functions(), c.open_calls);
    for (size_t i = 0; i < driver->calls.size(); ++i) {
      const bool last = i + 1 == driver->calls.size();
      EXPECT_EQ(driver->calls[i].in.bx, 0);
      EXPECT_EQ(driver->calls[i].in.dx, last ? 2 : 0x00FF);  // probes name no port
    }
    driver->calls.clear();
    ClosePort();
    EXPECT_EQ(driver->Functions(), std::vector<uint8_t>{c.close_call});
    EXPECT_EQ(driver->calls[0].in.dx, 2);
    EXPECT_FALSE(Door.FossilActive);
  }
}

// The probes may succeed and the port still not answer: the last call
// decides. A driver that answers only the probe is no driver for the port.
class PortlessDriver : public fossil::FakeDriver {
 public:
  void Call(fossil::Registers& regs) override {
    const bool probe = regs.dx == 0x00FF;
    FakeDriver::Call(regs);
    if (!probe && regs.ax == fossil::kSignature) regs.ax = 0x0000;
  }
};

TEST_F(KitFossilTest, CallOnThePortDecidesOverTheProbe) {
  auto owned = std::make_unique<PortlessDriver>();
  PortlessDriver* d = owned.get();
  fossil::LoadDriver(std::move(owned));
  EXPECT_FALSE(OpenPort());
  EXPECT_EQ(d->Functions(), (std::vector<uint8_t>{0x1C, 0x1C}));
}

TEST_F(KitFossilTest, NoDriverLoadedMeansNoFossil) {
  fossil::LoadDriver(nullptr);
  EXPECT_FALSE(OpenPort());
  EXPECT_FALSE(CharWaiting());
  EXPECT_FALSE(CarrierPresent());
  ClosePort();  // harmless
}

TEST_F(KitFossilTest, LocalModeTouchesNoPort) {
  Door.LocalMode = true;
  EXPECT_TRUE(OpenPort());
  EXPECT_TRUE(TransmitReady());
  SendChar('x');
  ClosePort();  // never opened: no call at all (function 0 + 1 would transmit)
  EXPECT_TRUE(driver->Functions().empty());
  EXPECT_EQ(driver->sent, "");
  driver->Type("k");
  CharWaiting();  // still asks the driver; its callers ignore the answer
  EXPECT_EQ(driver->Functions(), std::vector<uint8_t>{0x03});
}

TEST_F(KitFossilTest, StatusBitsAndReceive) {
  EXPECT_FALSE(CharWaiting());
  driver->Type("ab");
  EXPECT_TRUE(CharWaiting());
  EXPECT_EQ(FossilReceive(Door.ComPort), 'a');
  EXPECT_EQ(FossilReceive(Door.ComPort), 'b');
  EXPECT_FALSE(CharWaiting());
  EXPECT_TRUE(CarrierPresent());
  driver->carrier = false;
  EXPECT_FALSE(CarrierPresent());
  EXPECT_TRUE(TransmitReady());
  driver->room = false;
  EXPECT_FALSE(TransmitReady());
  // Every status and receive call starts from zeroed registers.
  for (const auto& call : driver->calls) {
    EXPECT_EQ(call.in.al(), 0);
    EXPECT_EQ(call.in.bx, 0);
    EXPECT_EQ(call.in.cx, 0);
    EXPECT_EQ(call.in.dx, 2);
  }
}

TEST_F(KitFossilTest, FlowControlIsCtsRtsOnTheCallPort) {
  SetFlowControl();
  ASSERT_EQ(driver->calls.size(), 1u);
  EXPECT_EQ(driver->calls[0].in.ah(), 0x0F);
  EXPECT_EQ(driver->calls[0].in.al(), 0x02);
  EXPECT_EQ(driver->calls[0].in.dx, 2);
}

TEST_F(KitFossilTest, SendCharAsksForRoomUnlessOutbuff) {
  SendChar('x');
  EXPECT_EQ(driver->Functions(), (std::vector<uint8_t>{0x03, 0x01}));
  EXPECT_EQ(driver->calls[1].in.al(), 'x');
  EXPECT_EQ(driver->calls[1].in.dx, 2);
  driver->calls.clear();
  Door.OutBuffOn = true;
  SendChar('y');
  EXPECT_EQ(driver->Functions(), std::vector<uint8_t>{0x01});
  EXPECT_EQ(driver->sent, "xy");
}

// A port that is not open takes nothing: with no driver loaded at all (where
// room never comes, so a send would be a transmit time-out), with a driver
// that did not answer the open, and after the close.
TEST_F(KitFossilTest, NothingIsSentToAPortThatIsNotOpen) {
  fossil::LoadDriver(nullptr);
  EXPECT_FALSE(OpenPort());
  EXPECT_EQ(HaltCode([] { SendChar('x'); }), -1);
  EXPECT_FALSE(Door.LineStalled);

  driver = &fossil::LoadFakeDriver();
  driver->answers_1c = driver->answers_04 = false;
  EXPECT_FALSE(OpenPort());
  driver->calls.clear();
  EXPECT_EQ(HaltCode([] { SendChar('x'); }), -1);
  EXPECT_TRUE(driver->calls.empty());

  driver->answers_1c = true;
  ASSERT_TRUE(OpenPort());
  SendChar('y');
  ClosePort();
  SendChar('z');
  EXPECT_EQ(driver->sent, "y");
}

// The driver's own transmit time-out and a wait for room past the bound both
// end the door with exit code 7; room that comes in time lets it go on.
TEST_F(KitFossilTest, TransmitTimeOutsEndWithCode7) {
  driver->transmit_timeout = true;
  EXPECT_EQ(HaltCode([] { SendChar('x'); }), 7);
  // The line is dead now: more output is dropped at once, without a wait.
  driver->calls.clear();
  EXPECT_EQ(HaltCode([] { SendChar('y'); }), -1);
  EXPECT_TRUE(driver->calls.empty());

  Door.LineStalled = false;  // as a fresh open of the port leaves it
  driver->transmit_timeout = false;
  driver->room = false;
  const int64_t before = clock.MonotonicMs();
  EXPECT_EQ(HaltCode([] { SendChar('x'); }), 7);
  EXPECT_GE(clock.MonotonicMs() - before, kTransmitRoomWaitMs);
  EXPECT_LT(clock.MonotonicMs() - before, kTransmitRoomWaitMs + 1000);
}

// A driver whose room comes back after a while: the wait blocks (the fake
// clock moves) and the character then goes out.
class SlowDriver : public fossil::FakeDriver {
 public:
  bool WaitForRoom(int timeout_ms) override {
    dos::CurrentClock().Poll(nullptr, 0, 1000);
    if (++waits == 3) room = true;
    return room;
  }
  int waits = 0;
};

TEST_F(KitFossilTest, RoomThatComesBackInTimeLetsTheCharacterGo) {
  auto owned = std::make_unique<SlowDriver>();
  SlowDriver* d = owned.get();
  fossil::LoadDriver(std::move(owned));
  d->room = false;
  EXPECT_EQ(HaltCode([] { SendChar('z'); }), -1);
  EXPECT_EQ(d->sent, "z");
  EXPECT_EQ(d->waits, 3);
}

// On a real line: the caller hangs up in the middle of the output. The
// rest of the output goes nowhere without waiting, and the next clock check
// ends the door with exit code 1.
TEST_F(KitFossilTest, HangUpMidOutputEndsWithCode1) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  line_test::SetEnv("VX_FOSSIL", "socket:" + std::to_string(sv[0]));
  fossil::LoadDriverFromEnvironment();
  ASSERT_TRUE(OpenPort());
  // The clock's slot and minute are already seen: CheckTime only looks at
  // the carrier.
  const dos::TimeOfDay now = clock.Time();
  Door.LastTick = static_cast<uint16_t>((60 * now.minute + now.second) / 5);
  Door.LastMinute = static_cast<uint16_t>(60 * now.hour + now.minute);
  for (int i = 0; i < 5000; ++i) SendChar('a');
  fossil::FlushDriver();
  close(sv[1]);
  const int64_t before = clock.MonotonicMs();
  int code = HaltCode([] {
    for (int i = 0; i < 20000; ++i) {
      SendChar('b');
      if (i % 80 == 0) CheckTime();
    }
  });
  EXPECT_EQ(code, 1);
  EXPECT_LT(clock.MonotonicMs() - before, 1000);
  fossil::LoadDriver(nullptr);
  close(sv[0]);
  unsetenv("VX_FOSSIL");
}

// On a real line: a caller who stops reading ends the door a minute after
// the last byte the line took, whichever wait is running when the minute is
// over. Here the flush before a key wait waits it out, and the transmit
// after it, finding no room, ends the door at once instead of waiting a
// second minute.
TEST_F(KitFossilTest, ACallerWhoStopsReadingEndsTheDoorAMinuteAfterTheLastByteTaken) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  int small = 4096;
  setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(sv[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  line_test::SetEnv("VX_FOSSIL", "socket:" + std::to_string(sv[0]));
  fossil::LoadDriverFromEnvironment();
  ASSERT_TRUE(OpenPort());
  const dos::TimeOfDay now = clock.Time();
  Door.LastTick = static_cast<uint16_t>((60 * now.minute + now.second) / 5);
  Door.LastMinute = static_cast<uint16_t>(60 * now.hour + now.minute);
  // A page the line takes only in part: the last bytes it takes go at this
  // moment of the clock, the rest waits in the driver.
  for (int i = 0; i < 3 * 4096 && TransmitReady(); ++i) SendChar('a');
  const int64_t last_taken = clock.MonotonicMs();
  clock.Advance(10000);
  fossil::FlushDriver();  // as before a key wait: gives up at the minute
  EXPECT_EQ(clock.MonotonicMs() - last_taken, 60000);
  const int code = HaltCode([] {
    for (int i = 0; i < 3 * 4096; ++i) SendChar('b');
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(clock.MonotonicMs() - last_taken, 60000);
  fossil::LoadDriver(nullptr);
  close(sv[0]);
  close(sv[1]);
  unsetenv("VX_FOSSIL");
}

}  // namespace
