// The help library's character set (the Library-charset setting): whether a
// file of the library is read as CP437, as it always was, or as UTF-8 and
// decoded to CP437 in the line readers; and the `auto` decision, made for
// each file from its own first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/library/library.h"

enum class LibraryEncoding : uint8_t { kCp437, kUtf8, kAuto };

// The setting's value in a configuration (no line: CP437).
LibraryEncoding LibraryEncodingOf(const Configuration& config);

// How much of a file's start the `auto` decision reads.
constexpr size_t kCharsetProbeBytes = 64 * 1024;

// The `auto` decision on a file's first bytes: UTF-8 when they start with a
// byte-order mark, or when they are valid UTF-8 (a sequence cut by the end
// of head aside, when more of the file follows) holding at least one
// character of more than one byte; CP437 otherwise, and always CP437 when
// the file ends in a SAUCE record (art tools write one, text editors do not).
bool LooksLikeUtf8File(const std::string& head, bool more_follows, bool ends_in_sauce);
bool LooksLikeUtf8File(const char* head, size_t size, bool more_follows, bool ends_in_sauce);

// True when the last 128 bytes of a file of file_size bytes, tail, are a
// SAUCE record.
bool IsSauceTail(const std::string& tail, uint64_t file_size);

// Whether the file at path (a DOS-style or native path text) is read as
// UTF-8 under the setting: never under CP437, always under UTF-8, and under
// `auto` as its first 64 KB and its end decide. A file that cannot be read
// is CP437 (its reader then meets the error itself).
bool ReadsAsUtf8(LibraryEncoding charset, const std::string& path);
// The same for a file already open (a reader's own stream), which is left
// at its start.
bool ReadsAsUtf8(LibraryEncoding charset, std::FILE* file);
// The same under the door's configuration.
bool LibraryFileIsUtf8(const std::string& path);

// A raw line of a library file as the door shows it, at most max
// characters: decoded when the file is read as UTF-8, else only cut.
std::string LibraryLine(const std::string& raw, bool utf8, size_t max);
// How many bytes of a raw line a reader keeps for a line of max characters.
size_t RawLineBytes(bool utf8, size_t max);
