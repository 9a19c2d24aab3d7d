// The BBS side of the end-to-end tests: the temporary BBS tree and the
// files a BBS and a sysop write into it (drop files, configuration,
// catalogue, topics, EXITINFO.BBS records), and the typical call's script.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "e2e/harness.h"
#include "support/dir_names.h"

namespace e2e {

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// Applies the pairs in order, each over the result of the one before, so a later pair can also
// change text an earlier one put in. No s.first may be empty, since find would match it at every
// position.
std::string Replaced(std::string text,
                     const std::vector<std::pair<std::string, std::string>>& subs) {
  for (const auto& s : subs) {
    // The search resumes after the inserted text, so a replacement that contains its own pattern,
    // such as "a" to "aa", still ends.
    for (size_t at = text.find(s.first); at != std::string::npos;
         at = text.find(s.first, at + s.second.size())) {
      text.replace(at, s.first.size(), s.second);
    }
  }
  return text;
}

std::string DorinfoFile::Text() const {
  return CrLfLines({bbs_name, sysop_first, sysop_last, port, speed, unused, caller_first,
                    caller_last, city, graphics, security, minutes});
}

std::string ConfigFile::Text() const {
  std::vector<std::string> lines = {dorinfo_path, catalogue_prefix, topic_prefix, menu_header,
                                    ignored};
  // The numbers follow the five text lines, one per line in vector order, so their place in the
  // vector decides their line in the file.
  lines.insert(lines.end(), numbers.begin(), numbers.end());
  return CrLfLines(lines);
}

// The bytes come from an xorshift generator, so equal arguments give an equal record and a failing
// test can be repeated.
std::string ExitInfoBytes(size_t size, int screen_length, unsigned seed) {
  std::string b(size, '\0');
  // Xorshift never leaves zero. The odd multiplier keeps x nonzero for every seed except the
  // largest unsigned, where seed + 1 wraps to 0.
  uint32_t x = 0x9E3779B9u * (seed + 1);
  for (size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b[i] = static_cast<char>(x & 0xFF);
  }
  // Text fields the conversions copy by value must have a length that fits,
  // or the copy would rightly cut it. Offsets and capacities of the user
  // record and the login record, which are the same in all three layouts.
  struct TextField {
    size_t offset;
    int capacity;
  };
  // Each offset is that of a length byte, with the text right after it: 241 + 1 + 35 = 277, the
  // next field.
  const TextField kTexts[] = {{241, 35}, {277, 25}, {303, 15}, {319, 12}, {332, 12},
                              {345, 5},  {351, 8},  {420, 5},  {426, 8}};
  for (const TextField& t : kTexts) {
    // The length comes from the field's first random text byte and lies in 1..capacity. With 0xC8
    // and capacity 35: 0x48 is 72, 72 % 35 is 2, length 3.
    if (t.offset < size) b[t.offset] = static_cast<char>(1 + (b[t.offset + 1] & 0x7F) % t.capacity);
  }
  // Low byte first, so 300 is stored as 0x2C, 0x01. This must follow the random fill, which would
  // overwrite it.
  if (size > 390) {
    b[389] = static_cast<char>(screen_length & 0xFF);
    b[390] = static_cast<char>((screen_length >> 8) & 0xFF);
  }
  return b;
}

// The name is padded or cut to 12 characters, so the description starts at index 14 whatever the
// name's length.
std::string CatalogueLine(const Topic& topic) {
  std::string name = topic.name;
  name.resize(12, ' ');
  return name + "  " + topic.description;
}

// Each step pairs the text to wait for with the keys to send then. The script needs a topic 2
// described as WriteStandardSet does.
std::vector<Step> TypicalCall() {
  return {
      {"[M] for more choices", "2"},
      {"Topic number 2 ", "\r"},
      {"[T] for Topics", "T"},
      {"[M] for more choices", "E"},
      {"Are you sure", "Y"},
      {"Returning to ", ""},
  };
}

std::string NumberedLines(const std::string& prefix, int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += prefix + " line " + std::to_string(i) + "\r\n";
  return out;
}

// ---------------------------------------------------------------------------
// BbsFixture

BbsFixture::BbsFixture() : BbsFixture("/tmp") {}

BbsFixture::BbsFixture(const std::string& base) {
  // A short name, so that paths in failure messages stay readable.
  std::string tmpl = base + (base == "/tmp" ? "/tavlin-e2e-XXXXXX" : "/tv-XXXXXX");
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer; it returns null on
  // failure.
  char* p = mkdtemp(&tmpl[0]);
  root_ = p ? std::string(p) : base + "/tavlin-e2e-failed";
  mkdir(BbsDir().c_str(), 0755);
  mkdir(HelpDir().c_str(), 0755);
}

BbsFixture::~BbsFixture() {
  std::string cmd = "rm -rf '" + root_ + "'";
  if (system(cmd.c_str()) != 0) perror("rm");
}

void BbsFixture::Write(const std::string& relative, const std::string& bytes) const {
  // The stream creates no directories, so the parent must exist already.
  std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A file that can't be opened reads as "", the same as an empty one; Exists tells them apart.
std::string BbsFixture::Read(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool BbsFixture::Exists(const std::string& relative) const {
  return access(Path(relative).c_str(), F_OK) == 0;
}

void BbsFixture::Remove(const std::string& relative) const { unlink(Path(relative).c_str()); }

void BbsFixture::MakeDir(const std::string& relative) const { mkdir(Path(relative).c_str(), 0755); }

std::vector<std::string> BbsFixture::List(const std::string& relative_dir) const {
  return NamesIn(Path(relative_dir));
}

ConfigFile BbsFixture::DefaultConfig() const {
  ConfigFile c;
  c.dorinfo_path = BbsDir();
  c.catalogue_prefix = HelpDir();
  c.topic_prefix = HelpDir();
  return c;
}

void BbsFixture::WriteCatalogue(const std::vector<Topic>& topics, const std::string& file) const {
  std::vector<std::string> lines;
  for (const Topic& t : topics) lines.push_back(CatalogueLine(t));
  Write("help/" + file, CrLfLines(lines));
}

void BbsFixture::WriteStandardSet(const DorinfoFile& dorinfo, int topics, int lines) const {
  WriteConfig(DefaultConfig());
  WriteDorinfo(dorinfo);
  WriteExitInfo(ExitInfoBytes(kExitInfoRa1));
  std::vector<Topic> list;
  for (int i = 1; i <= topics; ++i) {
    std::string n = std::to_string(i);
    list.push_back({"TOPIC" + n, "Topic number " + n});
    WriteTopic("TOPIC" + n, NumberedLines("Topic " + n, lines));
  }
  WriteCatalogue(list);
}

}  // namespace e2e
