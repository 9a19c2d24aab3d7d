// SIGHUP, SIGTERM and SIGINT only set a flag and wake the current wait
// through a self-pipe; the door's clock check acts on the flag. SIGPIPE is
// ignored.
#pragma once

namespace dos {

void InstallSignalHandlers();
// SIGPIPE ignored alone, for the sysop's tools that only write a report: a
// reader that has gone is then a write that fails.
void IgnoreBrokenPipe();
// 0 when none, else the number of the first terminating signal received
// (SIGHUP, SIGTERM or SIGINT). It answers 0 while the exit procedure runs,
// so the closing work is never cut short by the signal that started it, and
// a signal that arrives then is dropped. SIGPIPE is ignored: the write that
// failed reports the hang-up.
int PendingTermination();
void ClearPendingTerminationForTests();
// Read end of the wake-up pipe (-1 before InstallSignalHandlers).
int SignalWakeFd();
// Set by RunProgram around the exit procedure.
void SetExiting(bool exiting);

}  // namespace dos
