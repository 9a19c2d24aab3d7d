// File and directory helpers: existence and size through find-first, and the
// directory check used for the drop-file and semaphore directories.
#include "kit/bbs/file_utils.h"

#include "kit/bbs/text_utils.h"
#include "kit/terminal/output.h"
#include "platform/dos/env.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "platform/dos/find.h"
#include "platform/pc/standard_error_text.h"

// The whole name is looked up: a host directory may be far longer than the
// 79 characters a DOS path could hold, and cutting it would report a present
// drop file as missing.
bool FileExists(const std::string& name) {
  dos::FindEntry entry;
  return dos::FindFirst(name, dos::kAttrAny, &entry);
}

uint32_t FileSizeOf(const std::string& name) {
  dos::FindEntry entry;
  if (!dos::FindFirst(name, dos::kAttrArchive, &entry)) return 0;
  return entry.size;
}

void DeleteIfExists(const std::string& name) {
  if (FileExists(name)) dos::DeleteFile(name);
}

// The directory checked and returned is the whole text: a host path may be
// longer than 255 characters, and a cut one could name another directory
// (.../node1 for .../node10). Only what is shown of it is cut.
std::string NormalizeDir(const std::string& directory) {
  std::string s = directory;
  char sep = DirSeparatorFor(s);
  // One trailing separator is removed, unless it is the whole root ("/").
  if (!s.empty() && IsDirSeparator(s.back()) && !(s.size() == 1 && s[0] == '/')) s.pop_back();
  std::string remembered;
  if (!dos::GetCurrentDir(&remembered)) dos::Halt(6);
  if (!dos::ChangeDir(s)) DirChangeError(s);
  dos::ChangeDir(remembered);
  if (!s.empty() && s.back() == '/') return s;  // the host root keeps its one "/"
  return s + sep;
}

namespace {

// A line of the directory message: to the caller and the local console, and
// where the local console is not shown (VX_LOCAL=none, always so with a
// caller on stdio) also to standard error, as the exit report goes there.
void DirChangeLine(uint8_t foreground, const std::string& text) {
  PrintLn(0, foreground, 0, text);
  CopyToStandardErrorWhereUnseen(text);
}

}  // namespace

void DirChangeError(const std::string& directory) {
  DirChangeLine(15, "A Directory Change error has occured trying to locate");
  const std::string shown = Cut255(directory);
  pc::KeepHostText(shown);  // the file system's bytes, as they are on standard error
  DirChangeLine(10, shown);
  dos::Halt(6);
}
