// The one table from host errno values to the run-time error numbers of the
// error report.
#include "platform/dos/errors.h"

#include <cerrno>

namespace dos {
namespace {

// Maps an errno to a run-time error number by scanning a small table in order, and falls back on
// the kind of operation when no row matches.
struct ErrnoRow {
  int err;
  int number;
};

constexpr ErrnoRow kErrnoTable[] = {
    {ENOENT, kErrFileNotFound},  {ENOTDIR, kErrPathNotFound},   {ENAMETOOLONG, kErrPathNotFound},
    {ELOOP, kErrPathNotFound},   {EMFILE, kErrTooManyFiles},    {ENFILE, kErrTooManyFiles},
    {EACCES, kErrAccessDenied},  {EPERM, kErrAccessDenied},     {EISDIR, kErrAccessDenied},
    {EEXIST, kErrAccessDenied},  {ENOTEMPTY, kErrAccessDenied}, {EBUSY, kErrAccessDenied},
    {ETXTBSY, kErrAccessDenied}, {EBADF, kErrBadHandle},        {EXDEV, kErrRenameAcrossDrives},
    {EROFS, kErrWriteProtected}, {ENOSPC, kErrDiskWrite},       {EDQUOT, kErrDiskWrite},
    {EFBIG, kErrDiskWrite},
};

}  // namespace

int RunTimeErrorFromErrno(int err, FileOp op) {
  for (const ErrnoRow& row : kErrnoTable) {
    if (row.err == err) return row.number;
  }
  // Reached only for an errno without a row: ENOSPC gives 101 even for a read, while EIO depends
  // on op. An err of 0 has no row either, so the result is an error number even then.
  switch (op) {
    case FileOp::kRead:
      return kErrReadPastEof;
    case FileOp::kWrite:
      return kErrDiskWrite;
    case FileOp::kOpen:
      break;
  }
  return kErrAccessDenied;
}

}  // namespace dos
