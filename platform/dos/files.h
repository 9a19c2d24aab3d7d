// Checked file operations. Every failure raises the run-time error with the
// number of the one errno table (errors.h); nothing returns an error code.
// Paths are DOS-style or native texts, resolved by paths.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dos {

// A text file read byte by byte through a buffer. A Ctrl-Z (26) reads as the
// end of the file, as DOS text files do.
class TextReader {
 public:
  // Opens for reading; raises 2/3/5... when it cannot.
  static std::unique_ptr<TextReader> Open(const std::string& path);
  ~TextReader();
  bool Eof();  // at the end of the data or at a Ctrl-Z
  int Peek();  // next byte, -1 at Eof
  int Get();   // next byte, -1 at Eof
  // Reads one line: ends at LF, at CR (a following LF is skipped) or at Eof.
  // Keeps the first max characters, skips the rest of the line.
  std::string ReadLine(size_t max = 255);
  void Close();

 private:
  TextReader() = default;
  bool Fill();
  int Take();  // the next byte (not at Eof), counted for the line in hand
  int fd_ = -1;
  int token_ = 0;            // the file in hand while open
  int line_ = 0;             // lines begun so far
  bool at_line_start_ = true;
  bool after_cr_ = false;
  std::vector<uint8_t> buf_;
  size_t pos_ = 0, len_ = 0;
  bool eof_ = false;
};

// A text file written through a buffer: created anew or appended to. Append
// follows a link (a log pointed at /var/log or /dev/null) and never removes
// data: only a Ctrl-Z that is the very last byte goes, so what follows it can
// be read.
class TextWriter {
 public:
  static std::unique_ptr<TextWriter> Create(const std::string& path);
  static std::unique_ptr<TextWriter> Append(const std::string& path);  // raises when missing
  ~TextWriter();
  void Write(const std::string& text);
  void WriteLine(const std::string& text);  // text + CR LF
  void Flush();                             // writes the buffer and fsyncs
  void Close();                             // flushes; raises on failure

 private:
  TextWriter() = default;
  int fd_ = -1;
  std::string pending_;
};

// The owner, group and mode of a file, remembered so that its replacements
// can be given the same.
struct FileOwnership {
  bool known = false;
  uint32_t uid = 0;
  uint32_t gid = 0;
  uint32_t mode = 0;  // permission bits
};

// How a file of records is opened: read/write (deny none), read-only, or
// read-only and never through a link in the last component (a file the
// program made itself, which a link put in its place must not redirect).
enum class OpenMode { kReadWrite, kReadOnly, kReadOwnFile };

// A file of fixed-size records.
class RecordFile {
 public:
  static std::unique_ptr<RecordFile> Open(const std::string& path, size_t record_size,
                                          OpenMode mode = OpenMode::kReadWrite);
  static std::unique_ptr<RecordFile> Create(const std::string& path, size_t record_size);
  ~RecordFile();
  size_t record_size() const { return record_size_; }
  // Whole records in the file; a trailing partial record is not counted.
  uint64_t RecordCount();
  // True once the position reaches the end of the file's bytes; a trailing
  // partial record is not past the end (reading it raises 100).
  bool Eof();
  // Moves to record number record (from 0).
  void Seek(uint64_t record);
  // Reads the next record; a short record raises 100.
  void Read(uint8_t* record);
  void Write(const uint8_t* record);
  void Close();

 private:
  RecordFile() = default;
  int fd_ = -1;
  int token_ = 0;  // the file in hand while open
  size_t record_size_ = 0;
  uint64_t pos_ = 0;
};

// Whole-file helpers.
std::vector<uint8_t> ReadWholeFile(const std::string& path);  // raises when missing

// The first bytes of a regular file with what the same descriptor says of
// the file, so that a decision on its size is made on the file that was read.
struct FileHead {
  std::vector<uint8_t> bytes;  // at most the limit asked for
  uint64_t size = 0;           // the whole file's size in bytes
  FileOwnership owner;
};
// Reads read-only; raises when the file cannot be opened (own_file: never
// through a link in the last component).
FileHead ReadFileHead(const std::string& path, size_t limit, bool own_file = false);

// How WriteFileAtomically treats the entry it replaces.
struct ReplaceOptions {
  // Written under the name as given even where another spelling of it exists
  // (the other spelling is left alone).
  bool exact_name = false;
  // The program's own file: whatever entry has the name (a link included) is
  // replaced and never followed; the temporary file is made beside it and the
  // mode comes from the entry itself (lstat). Otherwise a link stays a link:
  // the file it points to is replaced, its temporary made in that file's
  // directory.
  bool own_file = false;
  // Owner and group (each set alone: one that may not be set is left as it
  // comes) and mode for the new file; for an own file the mode of an existing
  // entry wins. nullptr: the mode of the file replaced, the owner the
  // program's.
  const FileOwnership* keep = nullptr;
};

// Replaces (or creates) path with data atomically: temporary file, fsync,
// rename over the target, fsync of the directory. Answers whether the owner
// asked for in options.keep is the new file's (true without one).
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                         const ReplaceOptions& options);
inline bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                                bool exact_name = false) {
  ReplaceOptions options;
  options.exact_name = exact_name;
  return WriteFileAtomically(path, data, options);
}
// Removes in directory the temporary files a replacement killed midway
// leaves (".NAME.XXXXXX" for any spelling of each of names, XXXXXX six
// letters or digits); plain files only, a link or anything else of that name
// is left. Answers the names removed. Nothing is raised.
std::vector<std::string> RemoveReplacementLeftovers(const std::string& directory,
                                                    const std::vector<std::string>& names);

// Renames; raises 5 when the target exists (as DOS did), 2 when the source is missing.
void RenameFile(const std::string& from, const std::string& to);
void DeleteFile(const std::string& path);
bool IsDirectory(const std::string& path);

// Fault injection for tests: the n-th file operation from now (1 = the next
// one) that opens, creates, writes, renames, deletes or syncs raises
// error_number instead. n = 0 switches it off.
void InjectFileFault(int n, int error_number);
// Number of such operations since the last InjectFileFault/reset.
int FileOperationCount();

}  // namespace dos
