// The one table that turns host errno values into the run-time error numbers
// the error report knows.
#pragma once

namespace dos {

// ENOENT 2, ENOTDIR 3, EMFILE/ENFILE 4, EACCES/EPERM/EISDIR 5, EROFS 150,
// ENOSPC/EDQUOT 101; anything else 5 (access denied) so it is never silent.
int RunTimeErrorFromErrno(int err);

// Run-time error numbers used by the checked file operations.
constexpr int kErrFileNotFound = 2;
constexpr int kErrPathNotFound = 3;
constexpr int kErrTooManyFiles = 4;
constexpr int kErrAccessDenied = 5;
constexpr int kErrReadPastEof = 100;
constexpr int kErrDiskWrite = 101;
constexpr int kErrFileNotOpen = 103;
constexpr int kErrBadNumeric = 106;
constexpr int kErrWriteProtected = 150;

}  // namespace dos
