// The suite fixture on one `make install` with the default prefix.
#include "packaging/install_support.h"

namespace packaging {

TempDir* DefaultInstall::stage_ = nullptr;
std::string DefaultInstall::command_;
CommandResult* DefaultInstall::result_ = nullptr;

void DefaultInstall::SetUpTestSuite() {
  stage_ = new TempDir(false);
  command_ = MakeCommand("install", "DESTDIR='" + stage_->path() + "'");
  result_ = new CommandResult(RunCommand(command_));
}

void DefaultInstall::TearDownTestSuite() {
  delete result_;
  result_ = nullptr;
  delete stage_;
  stage_ = nullptr;
}

void DefaultInstall::SetUp() { ASSERT_EQ(result_->status, 0) << result_->Describe(command_); }

}  // namespace packaging
