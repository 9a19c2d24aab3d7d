// The file a fatal run-time error came from: the file being read when the
// error was raised (a text or record file open for reading, or one whose
// opening failed), with the line reached in it where that is known. The
// checked file operations tell it which file they are on; raising a
// run-time error takes a copy.
#pragma once

#include <string>

namespace dos {

struct FileInHand {
  std::string path;  // the host path, absolute where it could be made so; empty: none
  int line = 0;      // the line of a text file being read, from 1; 0: not known
};

// A file open for reading from now until FileClosed(token); `line`, when
// not null, is the reader's count of lines begun and must live as long.
// The file opened last and still open is the one in hand.
int FileOpened(const std::string& host_path, const int* line);
void FileClosed(int token);

// While one lives, the file named is being opened: a run-time error raised
// then is that file's.
class OpeningFile {
 public:
  explicit OpeningFile(const std::string& path);
  ~OpeningFile();
  // The text given has been resolved to this host path.
  void ResolvedTo(const std::string& host_path);
  OpeningFile(const OpeningFile&) = delete;
  OpeningFile& operator=(const OpeningFile&) = delete;
};

// The file in hand now (path empty when none).
FileInHand CurrentFileInHand();

}  // namespace dos
