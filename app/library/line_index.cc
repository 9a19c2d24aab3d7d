// The line index of one topic file: checkpoints recorded while the file is
// sized, the reading cursor, and the reads of single lines forward from them.
#include "app/library/line_index.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "app/library/library_charset.h"
#include "platform/dos/errors.h"
#include "platform/dos/exit.h"
#include "platform/dos/paths.h"
#include "platform/pc/utf8_to_cp437.h"

namespace {

constexpr size_t kLineLength = 255;
constexpr char kCtrlZ = 26;
constexpr int32_t kMaxLines = std::numeric_limits<int32_t>::max();

[[noreturn]] void RaiseFromErrno(int err, dos::FileOp op) {
  DOS_RUN_ERROR(dos::RunTimeErrorFromErrno(err, op));
}

// Fills the buffer with the bytes from offset on; false at the end of the
// file. A failed read raises its run-time error.
bool FillAt(TopicLines* lines, uint64_t offset) {
  std::FILE* f = lines->file.get();
  const uint64_t buffered_end = lines->buffer_offset + lines->buffer_length;
  const size_t block = std::max<size_t>(lines->shape.block_size, 1);
  // A sequential read needs no seek.
  if (offset != buffered_end || lines->buffer_length == 0) {
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) {
      RaiseFromErrno(errno, dos::FileOp::kRead);
    }
  }
  lines->buffer.resize(block);
  errno = 0;
  const size_t got = std::fread(lines->buffer.data(), 1, block, f);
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

// From pos (a line start before end), the offset where the next line starts,
// at most end; the line's first `keep` raw bytes go to *line when it is given. A
// Ctrl-Z or the end of the file ends the line with the data (its offset is
// then returned).
uint64_t ScanLine(TopicLines* lines, uint64_t pos, uint64_t end, std::string* line,
                  size_t keep = kLineLength) {
  for (;;) {
    if (pos >= end) return end;
    int b = ByteAt(lines, pos);
    if (b < 0 || b == kCtrlZ) return pos;
    const char* data = lines->buffer.data();
    size_t i = static_cast<size_t>(pos - lines->buffer_offset);
    const size_t stop = static_cast<size_t>(
        std::min<uint64_t>(lines->buffer_length, end - lines->buffer_offset));
    while (i < stop) {
      const char c = data[i];
      if (c == '\n' || c == '\r' || c == kCtrlZ) break;
      if (line && line->size() < keep) line->push_back(c);
      ++i;
    }
    pos = lines->buffer_offset + i;
    if (i == stop) continue;  // the next block, or the end
    b = static_cast<unsigned char>(data[i]);
    if (b == kCtrlZ) return pos;
    ++pos;
    if (b == '\r' && pos < end && ByteAt(lines, pos) == '\n') ++pos;
    return pos;
  }
}

// Reads the whole file once and keeps a checkpoint every mark_lines lines,
// or at the first line start mark_bytes past the last checkpoint.
void Size(TopicLines* lines, const SizingLook& look) {
  const int32_t every = std::max<int32_t>(lines->shape.mark_lines, 1);
  const uint64_t bytes = std::max<uint64_t>(lines->shape.mark_bytes, 1);
  bool at_line_start = true;
  bool after_cr = false;
  uint64_t pos = 0;
  int32_t count = 0;
  uint64_t last_mark = 0;
  int32_t last_mark_line = 0;
  for (;;) {
    if (pos >= lines->buffer_offset + lines->buffer_length) {
      if (look) look();
      if (!FillAt(lines, pos)) break;
    }
    const char* data = lines->buffer.data();
    const size_t length = lines->buffer_length;
    size_t i = static_cast<size_t>(pos - lines->buffer_offset);
    bool ended = false;
    for (; i < length; ++i) {
      const char b = data[i];
      if (b == kCtrlZ) {
        ended = true;
        break;
      }
      if (after_cr) {
        after_cr = false;
        if (b == '\n') continue;
      }
      if (at_line_start) {
        // Line numbers are 32-bit: lines past 2^31 - 1 are not shown.
        if (count == kMaxLines) {
          ended = true;
          break;
        }
        const uint64_t at = lines->buffer_offset + i;
        if (count == 0 || count - last_mark_line >= every || at - last_mark >= bytes) {
          lines->marks.push_back({at, count});
          last_mark = at;
          last_mark_line = count;
        }
        ++count;
        at_line_start = false;
      }
      if (b == '\n') {
        at_line_start = true;
      } else if (b == '\r') {
        at_line_start = true;
        after_cr = true;
      }
    }
    pos = lines->buffer_offset + i;
    if (ended) break;
  }
  lines->count = count;
  lines->data_end = pos;
  lines->marks.shrink_to_fit();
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
  lines->utf8 = ReadsAsUtf8(LibraryEncodingOf(Config), f);
}

void OpenTopicLines(const std::string& path, TopicLines* lines, const SizingLook& look) {
  OpenTopicFile(path, lines);
  Size(lines, look);
}

bool NextTopicLine(TopicLines* lines, uint64_t* pos, std::string* line) {
  line->clear();
  const int b = ByteAt(lines, *pos);
  if (b < 0 || b == kCtrlZ) return false;
  if (!lines->utf8) {
    *pos = ScanLine(lines, *pos, std::numeric_limits<uint64_t>::max(), line);
    return true;
  }
  // The raw line in a buffer kept between calls: a search reads every line.
  static std::string raw;
  raw.clear();
  *pos = ScanLine(lines, *pos, std::numeric_limits<uint64_t>::max(), &raw,
                  RawLineBytes(true, kLineLength));
  pc::AppendUtf8AsCp437(raw.data(), raw.size(), line);
  if (line->size() > kLineLength) line->resize(kLineLength);
  return true;
}

void CloseTopicLines(TopicLines* lines) {
  lines->file.reset();
  lines->utf8 = false;
  lines->marks.clear();
  lines->marks.shrink_to_fit();
  lines->count = 0;
  lines->data_end = 0;
  lines->cursor_line = 0;
  lines->cursor_offset = 0;
  lines->buffer.clear();
  lines->buffer.shrink_to_fit();
  lines->buffer_offset = 0;
  lines->buffer_length = 0;
}

int32_t LineCount(const TopicLines& lines) { return lines.count; }

std::string ReadLineAt(TopicLines* lines, int32_t i) {
  if (i < 0 || i >= LineCount(*lines) || !lines->file || lines->marks.empty()) {
    return std::string();
  }
  // From the cursor when it is at or before the line and no checkpoint lies
  // between them; otherwise from the last checkpoint at or before the line.
  // The first checkpoint after the line, and the last at or before it (the
  // first checkpoint is line 0).
  const auto after = std::upper_bound(
      lines->marks.begin(), lines->marks.end(), i,
      [](int32_t line, const TopicLines::Mark& m) { return line < m.line; });
  const auto mark = after - 1;
  int32_t at = mark->line;
  uint64_t pos = mark->offset;
  if (lines->cursor_line <= i && lines->cursor_line >= at) {
    at = lines->cursor_line;
    pos = lines->cursor_offset;
  }
  const uint64_t end = lines->data_end;
  for (; at < i; ++at) {
    // The file shrank since it was sized: the lines past its end are empty.
    if (pos >= end || ByteAt(lines, pos) < 0) return std::string();
    pos = ScanLine(lines, pos, end, nullptr);
  }
  std::string line;
  if (pos < end && ByteAt(lines, pos) >= 0) {
    const size_t keep = RawLineBytes(lines->utf8, kLineLength);
    // Where the next line starts is known without reading the rest of this
    // one when it is the last line, or when the next line starts at a
    // checkpoint (as any line after a long one does): only the bytes kept
    // are read, so a page with a huge line costs what any page costs.
    const bool known = i + 1 == LineCount(*lines) ||
                       (after != lines->marks.end() && after->line == i + 1);
    if (known) {
      ScanLine(lines, pos, std::min<uint64_t>(end, pos + keep), &line, keep);
      lines->cursor_line = i + 1;
      lines->cursor_offset = after != lines->marks.end() ? after->offset : end;
    } else {
      const uint64_t next = ScanLine(lines, pos, end, &line, keep);
      lines->cursor_line = i + 1;
      lines->cursor_offset = next;
    }
  }
  return lines->utf8 ? LibraryLine(line, true, kLineLength) : line;
}
