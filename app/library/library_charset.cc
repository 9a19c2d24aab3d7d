// The help library's character set: the setting, the `auto` decision on a
// file's first 64 KB and its last 128 bytes, and the decoding of one line.
#include "app/library/library_charset.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/pc/utf8_to_cp437.h"

namespace {

// Settles whether a library file is UTF-8 or CP437, then cuts or decodes its lines to match. A
// fixed setting answers without touching the file. Only kAuto samples the stream, works out
// whether more bytes follow and whether a SAUCE record ends it, and passes that to
// LooksLikeUtf8File. The resulting bool goes to RawLineBytes and LibraryLine, which need the same
// value for the same line.
constexpr size_t kSauceSize = 128;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

LibraryEncoding LibraryEncodingOf(const Configuration& config) {
  // The compare is exact: ApplySetting has already put the value in lower case.
  if (config.LibraryCharset == "utf8") return LibraryEncoding::kUtf8;
  if (config.LibraryCharset == "auto") return LibraryEncoding::kAuto;
  return LibraryEncoding::kCp437;
}

bool LooksLikeUtf8File(const std::string& head, bool more_follows, bool ends_in_sauce) {
  return LooksLikeUtf8File(head.data(), head.size(), more_follows, ends_in_sauce);
}

bool LooksLikeUtf8File(const char* head, size_t size, bool more_follows, bool ends_in_sauce) {
  if (ends_in_sauce) return false;
  if (size >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0) return true;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(head);
  bool multibyte = false;
  for (size_t i = 0; i < size;) {
    // ASCII eight bytes at a time: most of any text is.
    if (i + 8 <= size) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const pc::Utf8Char c = pc::ReadUtf8Char(p + i, size - i);
    // A sequence cut by the end of the sample counts only after a complete multibyte character.
    // ASCII followed by one cut sequence stays CP437.
    if (!c.valid) return c.cut && more_follows && multibyte;
    multibyte = true;
    i += c.length;
  }
  return multibyte;
}

bool IsSauceTail(const std::string& tail, uint64_t file_size) {
  return file_size >= kSauceSize && tail.size() == kSauceSize && tail.compare(0, 5, "SAUCE") == 0;
}

bool ReadsAsUtf8(LibraryEncoding charset, const std::string& path) {
  if (charset != LibraryEncoding::kAuto) return charset == LibraryEncoding::kUtf8;
  std::string host;
  int error = 0;
  if (!dos::ResolvePath(path, &host, &error)) return false;
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(host.c_str(), "rb"));
  return f && ReadsAsUtf8(charset, f.get());
}

bool ReadsAsUtf8(LibraryEncoding charset, std::FILE* f) {
  if (charset != LibraryEncoding::kAuto) return charset == LibraryEncoding::kUtf8;
  // One buffer for every file decided: a search decides a whole library.
  static std::vector<char> buffer(kCharsetProbeBytes);
  if (std::fseek(f, 0, SEEK_SET) != 0) return false;
  const size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
  bool utf8 = false;
  if (!std::ferror(f)) {
    bool more = false;
    std::string tail;
    uint64_t size = got;
    if (std::fseek(f, 0, SEEK_END) == 0) {
      const long end = std::ftell(f);
      // When ftell fails, size stays at the bytes read, so more is false and a cut sequence at the
      // end is refused.
      if (end > 0) size = static_cast<uint64_t>(end);
      more = size > got;
      if (size >= kSauceSize && std::fseek(f, -static_cast<long>(kSauceSize), SEEK_END) == 0) {
        tail.assign(kSauceSize, '\0');
        // A short read shrinks tail below 128 bytes, and IsSauceTail then rejects it.
        tail.resize(std::fread(&tail[0], 1, kSauceSize, f));
      }
    }
    utf8 = LooksLikeUtf8File(buffer.data(), got, more, IsSauceTail(tail, size));
  }
  // FillAt in line_index.cc raises when a read gives nothing and ferror is set, so an error flag
  // left here could turn a plain end of file into a run-time error.
  std::clearerr(f);
  std::fseek(f, 0, SEEK_SET);
  return utf8;
}

bool LibraryFileIsUtf8(const std::string& path) {
  return ReadsAsUtf8(LibraryEncodingOf(Config), path);
}

std::string LibraryLine(const std::string& raw, bool utf8, size_t max) {
  if (!utf8) return raw.size() > max ? raw.substr(0, max) : raw;
  return pc::Utf8LineToCp437(raw, max);
}

size_t RawLineBytes(bool utf8, size_t max) {
  // A UTF-8 character can take several bytes, so cutting the raw line at max bytes could lose
  // characters that belong in the line. The larger of the two limits is used.
  return utf8 && max < pc::kUtf8LineBytes ? pc::kUtf8LineBytes : max;
}
