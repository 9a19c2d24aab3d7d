// The checked primitives shared by the file operations of this folder
// (files.cc, replace.cc): not for use elsewhere. Each failure raises the
// run-time error of the errno table; `line` is the caller's source line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos/errors.h"

namespace dos {
namespace fileops {

[[noreturn]] void Fail(int number, int line);
// Counts one operation that can be made to fail; the injected error number
// when this is the one, else 0.
int InjectedFault();

std::string ParentOf(const std::string& host);
bool IsDir(const std::string& host);
// The run-time error for a failed call on host path: a missing name is "file
// not found" while its directory exists and "path not found" when not.
int ErrorFor(int err, FileOp op, const std::string& host);
// The host path of a path text; raises when there is none.
std::string Resolve(const std::string& path, int line, bool exact_name = false);

enum class Kind { kReadRegular, kWriteAny };
// Opens a host file; readers accept regular files only (a pipe or a device
// could block or never end), writers also devices such as /dev/null.
int OpenHost(const std::string& host, int flags, Kind kind, int line);
void WriteAll(int fd, const uint8_t* data, size_t len, int line);
// fsync; with special_ok a device that cannot be synced has nothing to lose.
void SyncFd(int fd, bool special_ok, int line);
void CloseChecked(int fd, int line);
// Writes all len bytes at offset.
void WriteAt(int fd, const uint8_t* data, size_t len, uint64_t offset, int line);
// Reads up to len bytes at offset; fewer only at the end of the file.
size_t ReadAt(int fd, uint8_t* data, size_t len, uint64_t offset, int line);

}  // namespace fileops
}  // namespace dos

#define FAIL(n) ::dos::fileops::Fail((n), __LINE__)

#define CHECK_FAULT()                                        \
  do {                                                       \
    if (int injected_ = ::dos::fileops::InjectedFault()) {   \
      FAIL(injected_);                                       \
    }                                                        \
  } while (0)
