// The errno table: every host failure has the run-time error number the
// error report describes, and none is silent.
#include "platform/dos/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(RunTimeErrorFromErrno, Table) {
  using dos::FileOp;
  struct Case {
    int err;
    FileOp op;
    int number;
  } cases[] = {
      {ENOENT, FileOp::kOpen, 2},
      {ENOTDIR, FileOp::kOpen, 3},
      {ENAMETOOLONG, FileOp::kOpen, 3},
      {ELOOP, FileOp::kOpen, 3},
      {EMFILE, FileOp::kOpen, 4},
      {ENFILE, FileOp::kOpen, 4},
      {EACCES, FileOp::kOpen, 5},
      {EPERM, FileOp::kWrite, 5},
      {EISDIR, FileOp::kOpen, 5},
      {EEXIST, FileOp::kOpen, 5},
      {EBADF, FileOp::kRead, 6},
      {EXDEV, FileOp::kWrite, 17},
      {EROFS, FileOp::kOpen, 150},
      {EROFS, FileOp::kWrite, 150},
      {ENOSPC, FileOp::kWrite, 101},
      {EDQUOT, FileOp::kWrite, 101},
      {EFBIG, FileOp::kWrite, 101},
      // Not in the table: decided by what the call was doing.
      {EIO, FileOp::kRead, 100},
      {EIO, FileOp::kWrite, 101},
      {EIO, FileOp::kOpen, 5},
      {0, FileOp::kOpen, 5},
      {12345, FileOp::kRead, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::RunTimeErrorFromErrno(c.err, c.op), c.number)
        << "errno " << c.err << " op " << static_cast<int>(c.op);
  }
  EXPECT_EQ(dos::RunTimeErrorFromErrno(ENOSPC), 101);  // default op
}

}  // namespace
