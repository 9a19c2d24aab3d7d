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

// A text file written through a buffer: created anew or appended to.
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

// A file of fixed-size records, opened read/write (deny none).
class RecordFile {
 public:
  static std::unique_ptr<RecordFile> Open(const std::string& path, size_t record_size);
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
// Replaces (or creates) path with data atomically: temporary file in the same
// directory, fsync, rename over the target, fsync of the directory. With
// exact_name the file is written under its name as given even where another
// spelling of it exists (the other spelling is left alone).
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                         bool exact_name = false);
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
