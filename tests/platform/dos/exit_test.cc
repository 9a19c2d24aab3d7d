// The exit path: every way out of the body runs the exit procedure once.
#include "platform/dos/exit.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/signals.h"
#include "platform/dos/wait.h"

namespace {

int g_proc_runs = 0;
std::function<void()> g_body;
std::function<void()> g_proc;

void Body() {
  g_body();
}
void Proc() {
  ++g_proc_runs;
  if (g_proc) g_proc();
}

struct RunResult {
  int code;
  int proc_runs;
  bool location;
};

RunResult RunWith(std::function<void()> body, std::function<void()> proc = nullptr) {
  dos::ResetExitStateForTests();
  g_proc_runs = 0;
  g_body = std::move(body);
  g_proc = std::move(proc);
  dos::SetExitProc(Proc);
  bool location = false;
  int code = dos::RunProgram(Body);
  location = dos::ErrorLocationSet();
  return {code, g_proc_runs, location};
}

TEST(RunProgram, EveryEndingRunsTheExitProcedureOnce) {
  RunResult r = RunWith([] {});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.proc_runs, 1);
  EXPECT_FALSE(r.location);

  r = RunWith([] { dos::Halt(3); });
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.proc_runs, 1);
  EXPECT_FALSE(r.location);

  r = RunWith([] { DOS_RUN_ERROR(106); });
  EXPECT_EQ(r.code, 106);
  EXPECT_EQ(r.proc_runs, 1);
  EXPECT_TRUE(r.location);

  r = RunWith([] { throw 42; });
  EXPECT_EQ(r.code, 204);
  EXPECT_EQ(r.proc_runs, 1);

  // Faults of the C++ library become the run-time errors that name them,
  // with a location, so the error report is written.
  struct Case {
    const char* what;
    std::function<void()> body;
    int code;
  } faults[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, 203},
      {"out_of_range", [] { (void)std::string("ab").substr(3); }, 201},
      {"length_error", [] { std::string().reserve(std::string().max_size() + 1); }, 201},
      {"runtime_error", [] { throw std::runtime_error("x"); }, 204},
  };
  for (const Case& c : faults) {
    r = RunWith(c.body);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_EQ(r.proc_runs, 1) << c.what;
    EXPECT_TRUE(r.location) << c.what;
  }
}

TEST(RunProgram, AnExitFromInsideTheExitProcedureEndsThere) {
  RunResult r = RunWith([] { dos::Halt(7); }, [] { dos::Halt(0); });
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.proc_runs, 1);

  r = RunWith([] { dos::Halt(1); }, [] { DOS_RUN_ERROR(101); });
  EXPECT_EQ(r.code, 101);
  EXPECT_EQ(r.proc_runs, 1);
}

// A run-time error raised by the exit procedure: the first run-time error's
// number is the status (a normal end or a halt gives way to the fault), and
// the fault is handed once to the exit fault procedure with its own number,
// the end state then telling which error the status is.
std::vector<int> g_faults;
int g_fault_status = -1;
void NoteFault(int number, uint16_t segment, uint16_t offset) {
  g_faults.push_back(number);
  g_fault_status = dos::ExitCode();
  EXPECT_TRUE(segment != 0 || offset != 0);
  DOS_RUN_ERROR(5);  // a fault in the report changes nothing
}

TEST(RunProgram, AFaultInTheExitProcedureKeepsTheFirstErrorAndIsReported) {
  struct Case {
    const char* name;
    std::function<void()> body;
    int code;
  } cases[] = {
      {"normal end", [] {}, 101},
      {"halt", [] { dos::Halt(1); }, 101},
      {"run-time error", [] { DOS_RUN_ERROR(2); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_faults.clear();
    dos::ResetExitStateForTests();
    g_proc_runs = 0;
    g_body = c.body;
    g_proc = [] { DOS_RUN_ERROR(101); };
    dos::SetExitProc(Proc);
    dos::SetExitFaultProc(NoteFault);
    EXPECT_EQ(dos::RunProgram(Body), c.code);
    EXPECT_EQ(g_proc_runs, 1);
    EXPECT_EQ(g_faults, std::vector<int>{101});
    EXPECT_EQ(g_fault_status, c.code);
    EXPECT_TRUE(dos::ErrorLocationSet());
  }
  // A halt from the exit procedure is no fault.
  g_faults.clear();
  dos::ResetExitStateForTests();
  g_body = [] {};
  g_proc = [] { dos::Halt(0); };
  dos::SetExitProc(Proc);
  dos::SetExitFaultProc(NoteFault);
  EXPECT_EQ(dos::RunProgram(Body), 0);
  EXPECT_TRUE(g_faults.empty());
  dos::ResetExitStateForTests();
}

TEST(RunProgram, TheErrorLocationNamesTheSourceAndLine) {
  dos::ResetExitStateForTests();
  g_body = [] { DOS_RUN_ERROR(2); };
  g_proc = [] {
    EXPECT_EQ(dos::ExitCode(), 2);
    EXPECT_NE(dos::ErrorSegment(), 0);
    EXPECT_GT(dos::ErrorOffset(), 0);
  };
  dos::SetExitProc(Proc);
  dos::RunProgram(Body);
  EXPECT_EQ(dos::SourceFileNumber("a/exit_test.cc"), dos::SourceFileNumber("b/exit_test.cc"));
  EXPECT_NE(dos::SourceFileNumber("files.cc"), dos::SourceFileNumber("paths.cc"));
}

TEST(RunProgram, PendingSignalsAreQuietDuringTheExitProcedure) {
  RunResult r = RunWith([] {}, [] { EXPECT_EQ(dos::PendingTermination(), 0); });
  EXPECT_EQ(r.proc_runs, 1);
}

TEST(Signals, TerminatingSignalsArePendingAndWakeABlockedWait) {
  dos::InstallSignalHandlers();
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    dos::ClearPendingTerminationForTests();
    // Sent from another thread while this one blocks in the wait with the
    // real clock: only the wake-up pipe can end the wait early.
    std::thread sender([sig] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      kill(getpid(), sig);
    });
    const int64_t start = dos::CurrentClock().MonotonicMs();
    bool woke = false;
    while (!woke && dos::CurrentClock().MonotonicMs() - start < 20000) {
      dos::WaitForInput(20000);
      woke = dos::PendingTermination() != 0;
    }
    sender.join();
    EXPECT_EQ(dos::PendingTermination(), sig);
    EXPECT_LT(dos::CurrentClock().MonotonicMs() - start, 20000);
  }
  dos::ClearPendingTerminationForTests();
}

TEST(Signals, ASignalDuringTheExitProcedureIsDroppedAndWakesNoWait) {
  // Closing work may wait (output to drain, a pause). A second SIGTERM from
  // an impatient BBS must neither end it early nor make its waits return at
  // once, over and over, without blocking.
  dos::InstallSignalHandlers();
  dos::ClearPendingTerminationForTests();
  dos::FakeClock clock({1992, 2, 6}, {14, 5, 9, 0});
  dos::SetClock(&clock);
  bool woke = true;
  int64_t waited = 0;
  RunResult r = RunWith([] { raise(SIGTERM); },
                        [&] {
                          raise(SIGTERM);
                          const int64_t before = clock.MonotonicMs();
                          woke = dos::WaitForInput(200);
                          waited = clock.MonotonicMs() - before;
                          EXPECT_EQ(dos::PendingTermination(), 0);
                        });
  dos::SetClock(nullptr);
  EXPECT_EQ(r.proc_runs, 1);
  EXPECT_FALSE(woke);
  EXPECT_EQ(waited, 200);  // the wait blocked for its whole timeout
  dos::ClearPendingTerminationForTests();
}

}  // namespace

namespace {

std::string g_order;

}  // namespace

// The step before the exit procedure (the entry's start of the local
// display) runs once, before it, on every way out, and only in the run it
// was set for.
TEST(RunProgram, TheStepBeforeTheExitProcedureRunsOnceBeforeIt) {
  for (int ending = 0; ending < 3; ++ending) {
    SCOPED_TRACE(ending);
    dos::ResetExitStateForTests();
    g_order.clear();
    dos::SetExitProc([] { g_order += "exit;"; });
    dos::SetBeforeExitProc([] { g_order += "before;"; });
    static int which;
    which = ending;
    const int code = dos::RunProgram([] {
      if (which == 1) dos::Halt(4);
      if (which == 2) DOS_RUN_ERROR(2);
    });
    EXPECT_EQ(g_order, "before;exit;");
    EXPECT_EQ(code, ending == 0 ? 0 : ending == 1 ? 4 : 2);
  }
  g_order.clear();
  dos::SetExitProc([] { g_order += "exit;"; });
  dos::RunProgram([] {});
  EXPECT_EQ(g_order, "exit;");
}
