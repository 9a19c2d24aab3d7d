// The one table that turns host errno values into the run-time error numbers
// the error report knows.
#pragma once

namespace dos {

// What the failing call was doing; it only decides the number of an errno
// the table does not list (an I/O error while reading is 100, while writing
// 101, anything else 5), so a failure is never silent.
enum class FileOp { kOpen, kRead, kWrite };

// ENOENT 2, ENOTDIR/ENAMETOOLONG/ELOOP 3, EMFILE/ENFILE 4,
// EACCES/EPERM/EISDIR/EEXIST/ENOTEMPTY/EBUSY 5, EBADF 6, EXDEV 17,
// EROFS 150, ENOSPC/EDQUOT/EFBIG 101; others by FileOp.
int RunTimeErrorFromErrno(int err, FileOp op = FileOp::kOpen);

// Run-time error numbers used by the checked file operations.
constexpr int kErrFileNotFound = 2;
constexpr int kErrPathNotFound = 3;
constexpr int kErrTooManyFiles = 4;
constexpr int kErrAccessDenied = 5;
constexpr int kErrBadHandle = 6;
constexpr int kErrRenameAcrossDrives = 17;
constexpr int kErrReadPastEof = 100;
constexpr int kErrDiskWrite = 101;
constexpr int kErrFileNotOpen = 103;
constexpr int kErrBadNumeric = 106;
constexpr int kErrWriteProtected = 150;
constexpr int kErrRangeCheck = 201;

}  // namespace dos
