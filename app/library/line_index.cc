// The line index of one topic file: line-start offsets recorded while the
// file is sized, and the reads of single lines from those offsets.
#include "app/library/line_index.h"

#include <cerrno>
#include <limits>

#include "app/library/library_charset.h"
#include "platform/dos/errors.h"
#include "platform/dos/exit.h"
#include "platform/dos/paths.h"
#include "platform/pc/utf8_to_cp437.h"

namespace {

constexpr size_t kLineLength = 255;
constexpr size_t kBufferSize = 64 * 1024;
constexpr char kCtrlZ = 26;
constexpr size_t kMaxLines = static_cast<size_t>(std::numeric_limits<int32_t>::max());

[[noreturn]] void RaiseFromErrno(int err, dos::FileOp op) {
  DOS_RUN_ERROR(dos::RunTimeErrorFromErrno(err, op));
}

// Fills the buffer with the bytes from offset on; false at the end of the
// file. A failed read raises its run-time error.
bool FillAt(TopicLines* lines, uint64_t offset) {
  std::FILE* f = lines->file.get();
  const uint64_t buffered_end = lines->buffer_offset + lines->buffer_length;
  // A sequential read needs no seek.
  if (offset != buffered_end || lines->buffer_length == 0) {
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) {
      RaiseFromErrno(errno, dos::FileOp::kRead);
    }
  }
  lines->buffer.resize(kBufferSize);
  errno = 0;
  const size_t got = std::fread(lines->buffer.data(), 1, kBufferSize, f);
  if (got == 0 && std::ferror(f)) RaiseFromErrno(errno ? errno : EIO, dos::FileOp::kRead);
  lines->buffer_offset = offset;
  lines->buffer_length = got;
  return got > 0;
}

// The byte at offset, or -1 past the end of the file.
int ByteAt(TopicLines* lines, uint64_t offset) {
  if (offset < lines->buffer_offset ||
      offset >= lines->buffer_offset + lines->buffer_length) {
    if (!FillAt(lines, offset)) return -1;
  }
  return static_cast<unsigned char>(lines->buffer[offset - lines->buffer_offset]);
}

// Reads the whole file once and records where each line starts.
void Size(TopicLines* lines) {
  bool at_line_start = true;
  bool after_cr = false;
  uint64_t pos = 0;
  for (;;) {
    const int b = ByteAt(lines, pos);
    if (b < 0 || b == kCtrlZ) break;
    if (after_cr) {
      after_cr = false;
      if (b == '\n') {
        ++pos;
        continue;
      }
    }
    if (at_line_start) {
      // Line numbers are 32-bit: lines past 2^31 - 1 are not shown.
      if (lines->starts.size() == kMaxLines) break;
      lines->starts.push_back(pos);
      at_line_start = false;
    }
    if (b == '\n') {
      at_line_start = true;
    } else if (b == '\r') {
      at_line_start = true;
      after_cr = true;
    }
    ++pos;
  }
  lines->data_end = pos;
}

}  // namespace

void TopicLines::Closer::operator()(std::FILE* f) const {
  if (f) std::fclose(f);
}

void OpenTopicFile(const std::string& path, TopicLines* lines) {
  CloseTopicLines(lines);
  std::string host;
  int error = 0;
  if (!dos::ResolvePath(path, &host, &error)) DOS_RUN_ERROR(error);
  errno = 0;
  std::FILE* f = std::fopen(host.c_str(), "rb");
  if (!f) RaiseFromErrno(errno ? errno : ENOENT, dos::FileOp::kOpen);
  lines->file.reset(f);
  lines->utf8 = LibraryFileIsUtf8(path);
}

void OpenTopicLines(const std::string& path, TopicLines* lines) {
  OpenTopicFile(path, lines);
  Size(lines);
}

namespace {

// The raw bytes of the line at *pos (at most keep of them), *pos moved past
// its end.
bool NextRawLine(TopicLines* lines, uint64_t* pos, std::string* line, size_t keep) {
  line->clear();
  int b = ByteAt(lines, *pos);
  if (b < 0 || b == kCtrlZ) return false;
  // The line's bytes up to its end, taken from the buffer a run at a time.
  for (;;) {
    if (b < 0 || b == kCtrlZ) return true;
    if (b == '\n') {
      ++*pos;
      return true;
    }
    if (b == '\r') {
      ++*pos;
      if (ByteAt(lines, *pos) == '\n') ++*pos;
      return true;
    }
    const char* data = lines->buffer.data();
    size_t i = static_cast<size_t>(*pos - lines->buffer_offset);
    const size_t end = lines->buffer_length;
    while (i < end) {
      const char c = data[i];
      if (c == '\n' || c == '\r' || c == kCtrlZ) break;
      if (line->size() < keep) line->push_back(c);
      ++i;
    }
    *pos = lines->buffer_offset + i;
    b = ByteAt(lines, *pos);
  }
}

}  // namespace

bool NextTopicLine(TopicLines* lines, uint64_t* pos, std::string* line) {
  if (!lines->utf8) return NextRawLine(lines, pos, line, kLineLength);
  // The raw line in a buffer kept between calls: a search reads every line.
  static std::string raw;
  if (!NextRawLine(lines, pos, &raw, RawLineBytes(true, kLineLength))) return false;
  line->clear();
  pc::AppendUtf8AsCp437(raw.data(), raw.size(), line);
  if (line->size() > kLineLength) line->resize(kLineLength);
  return true;
}

void CloseTopicLines(TopicLines* lines) {
  lines->file.reset();
  lines->utf8 = false;
  lines->starts.clear();
  lines->data_end = 0;
  lines->buffer.clear();
  lines->buffer.shrink_to_fit();
  lines->buffer_offset = 0;
  lines->buffer_length = 0;
}

int32_t LineCount(const TopicLines& lines) { return static_cast<int32_t>(lines.starts.size()); }

std::string ReadLineAt(TopicLines* lines, int32_t i) {
  if (i < 0 || i >= LineCount(*lines) || !lines->file) return std::string();
  std::string line;
  uint64_t pos = lines->starts[static_cast<size_t>(i)];
  const size_t keep = RawLineBytes(lines->utf8, kLineLength);
  while (pos < lines->data_end) {
    const int b = ByteAt(lines, pos);
    // The file shrank since it was sized: the line ends with the data.
    if (b < 0 || b == '\n' || b == '\r') break;
    if (line.size() < keep) line += static_cast<char>(b);
    ++pos;
  }
  return lines->utf8 ? LibraryLine(line, true, kLineLength) : line;
}
