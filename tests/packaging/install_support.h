// A test suite on one `make install` with the default prefix, staged under a
// temporary DESTDIR: made once when the suite starts, and every test of the
// suite fails at once when it did not succeed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "packaging/packaging_support.h"
#include "support/temp_dir.h"

namespace packaging {

class DefaultInstall : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  static TempDir* stage_;
  static std::string command_;
  static CommandResult* result_;
};

}  // namespace packaging
