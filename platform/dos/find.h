// Find-first over DOS attribute masks, with "*" and "?" matched as DOS did
// (case-blind, name and extension matched separately).
#pragma once

#include <cstdint>
#include <string>

namespace dos {

constexpr int kAttrReadOnly = 0x01;
constexpr int kAttrHidden = 0x02;
constexpr int kAttrSystem = 0x04;
constexpr int kAttrVolume = 0x08;
constexpr int kAttrDirectory = 0x10;
constexpr int kAttrArchive = 0x20;
constexpr int kAttrAny = 0x3F;

struct FindEntry {
  std::string name;  // the host name of the entry
  std::string host_path;
  uint32_t size = 0;  // bytes (files larger than 4 GiB report 0xFFFFFFFF)
  int attr = 0;
};

// True when an entry matching pattern is found; ordinary files always match,
// directories only when attr_mask has kAttrDirectory, hidden (dot) files only
// with kAttrHidden. The first match in name order is reported.
bool FindFirst(const std::string& pattern, int attr_mask, FindEntry* entry);

// DOS wildcard match of one name against one pattern, case-blind.
bool WildcardMatch(const std::string& pattern, const std::string& name);

}  // namespace dos
