// The usage log's append-only file: created 0640 under the umask, appended
// to, never blocked by a FIFO, refused unless it is a regular file, and a
// write that cannot go out whole reported as a fault.
#include "platform/dos/append_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace {

TEST(AppendFile, CreatesWithMode0640UnderTheUmaskAndAppends) {
  TempDir dir;
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    const mode_t old = ::umask(mask);
    const std::string name = "log" + std::to_string(mask);
    std::string why;
    {
      dos::AppendFile log;
      ASSERT_TRUE(log.Open(dir.File(name), &why)) << why;
      ASSERT_TRUE(log.Write("one\n", &why)) << why;
    }
    dos::AppendFile again;
    ASSERT_TRUE(again.Open(dir.File(name), &why)) << why;
    ASSERT_TRUE(again.Write("two\n", &why)) << why;
    ::umask(old);
    struct stat st;
    ASSERT_EQ(::stat(dir.File(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u & ~mask) << name;
    EXPECT_EQ(dir.Read(name), "one\ntwo\n");
  }
}

// A descriptor opened for appending goes to the end whatever another
// writer did meanwhile: two logs on one file keep every line.
TEST(AppendFile, TwoWritersOnOneFileLoseNothing) {
  TempDir dir;
  std::string why;
  dos::AppendFile a, b;
  ASSERT_TRUE(a.Open(dir.File("log"), &why)) << why;
  ASSERT_TRUE(b.Open(dir.File("log"), &why)) << why;
  ASSERT_TRUE(a.Write("a1\n", &why));
  ASSERT_TRUE(b.Write("b1\n", &why));
  ASSERT_TRUE(a.Write("a2\n", &why));
  EXPECT_EQ(dir.Read("log"), "a1\nb1\na2\n");
}

TEST(AppendFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  struct Case {
    std::string path;
    const char* why;
  } cases[] = {
      {dir.File("sub"), "Is a directory"},
      // Nobody reads the FIFO: the open fails at once instead of waiting.
      {dir.File("fifo"), "No such device or address"},
      {"/dev/null", "is a device, not a regular file"},
      {dir.File("missing/log"), "No such file or directory"},
  };
  for (const Case& c : cases) {
    dos::AppendFile log;
    std::string why;
    EXPECT_FALSE(log.Open(c.path, &why)) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
    EXPECT_FALSE(log.IsOpen());
  }
  // With a reader the FIFO opens, and is refused as a FIFO.
  const int reader = ::open(dir.File("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  dos::AppendFile log;
  std::string why;
  EXPECT_FALSE(log.Open(dir.File("fifo"), &why));
  EXPECT_EQ(why, "is a FIFO, not a regular file");
  ::close(reader);
}

// A file-size limit stands in for a full disk: the write fails, and says so.
TEST(AppendFile, AWriteThatCannotGoOutWholeIsAFault) {
  TempDir dir;
  std::string why;
  dos::AppendFile log;
  ASSERT_TRUE(log.Open(dir.File("log"), &why)) << why;
  ASSERT_TRUE(log.Write("0123456789\n", &why));
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &saved);
  struct rlimit small = old;
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool past = log.Write("0123456789\n", &why);
  const std::string partial = why;
  const bool at_limit = log.Write("x\n", &why);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::sigaction(SIGXFSZ, &saved, nullptr);
  EXPECT_FALSE(past);
  EXPECT_EQ(partial, "only 5 of 11 bytes written");
  EXPECT_FALSE(at_limit);
  EXPECT_EQ(why, "File too large");
}

// A log already at the file-size limit: the write fails instead of the
// limit's signal ending the process, and the signal's disposition is left
// as it was.
TEST(AppendFile, ALogAtTheFileSizeLimitNeverEndsTheProcess) {
  TempDir dir;
  EXPECT_EXIT(
      {
        std::string why;
        dos::AppendFile log;
        if (!log.Open(dir.File("log"), &why) || !log.Write("0123456789\n", &why)) ::_exit(3);
        struct rlimit small;
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 11;
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(4);
        if (log.Write("x\n", &why) || why != "File too large") ::_exit(5);
        struct sigaction now {};
        ::sigaction(SIGXFSZ, nullptr, &now);
        ::_exit(now.sa_handler == SIG_DFL ? 0 : 6);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(AppendFile, AppendProblemLooksWithoutCreating) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
  dir.Write("file", "x");
  dir.Write("plain", "x");
  EXPECT_EQ(dos::AppendProblem(dir.File("file")), "");
  EXPECT_EQ(dos::AppendProblem(dir.File("new.log")), "");
  EXPECT_FALSE(dir.Exists("new.log"));
  EXPECT_EQ(dos::AppendProblem(dir.File("sub")), "is a directory, not a regular file");
  EXPECT_EQ(dos::AppendProblem(dir.File("none/log")),
            "its directory " + dir.File("none") + " does not exist");
  EXPECT_EQ(dos::AppendProblem(dir.File("plain/log")),
            "a name on its path is a file, not a directory");
  EXPECT_EQ(dos::AppendProblem("/dev/null"), "is a device, not a regular file");
}

}  // namespace
