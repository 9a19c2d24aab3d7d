// Fuzz target of the library checker's look at a topic file: any bytes,
// checked for both readers. Every problem names a line of the file, the
// screen columns of each line are never negative, and the check of the
// bytes' first line as a TAVLIN.CFG setting never fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/check/check_topic_file.h"
#include "app/library/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))) ++lines;
  }
  for (const FileProblem& p : CheckTopicText(bytes, TopicReaders{true, true})) {
    if (p.Line < 1 || p.Line > lines || p.Message.empty()) abort();
  }
  if (ScreenColumns(bytes) < 0) abort();
  std::string name, value;
  if (SplitSettingLine(bytes.substr(0, bytes.find('\n')), &name, &value)) {
    if (name.empty()) abort();
    MisspeltSetting(name.substr(0, 64));
  }
  return 0;
}
