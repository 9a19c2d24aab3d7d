// An exclusive lock on a directory that the process keeps until it ends:
// flock on the directory itself, opened once, so no lock file is made and
// nothing is left behind. A lock another process holds is waited for, on the
// door's clock, by a helper child that blocks in flock on the same open file
// (so the lock it gets is this process's) while the process blocks in a poll
// on the helper's pipe and the signal wake-up pipe: no busy loop, a hang-up
// or SIGTERM ends the wait at once, and a fake clock can run the wait.
#pragma once

#include <string>

namespace dos {

enum class DirLockResult {
  kLocked,       // this process holds the lock (perhaps already did)
  kBusy,         // another process still held it when the wait ended: the
                 // whole timeout, or a terminating signal (PendingTermination)
  kUnavailable,  // no lock can be had: the directory cannot be opened, or
                 // its file system has no locks
};

// Takes the lock on directory (a DOS-style or native text), waiting up to
// timeout_ms. *why tells, for kUnavailable, what failed.
// `already_held`, when given, is set to whether the process held the lock on
// that directory before the call.
DirLockResult LockDirectory(const std::string& directory, int timeout_ms, std::string* why,
                            bool* already_held = nullptr);

// Test support: the process lets go of every lock it holds; and the next
// flock fails with err (0: none), as on a file system without locks.
void ReleaseDirectoryLocksForTests();
void InjectDirectoryLockErrorForTests(int err);

}  // namespace dos
