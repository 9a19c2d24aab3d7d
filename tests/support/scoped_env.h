// Environment variables set (or unset) for one test and put back as they
// were when it ends.
#pragma once

#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

class ScopedEnv {
 public:
  // Each pair sets the name to the value; a null value unsets it.
  explicit ScopedEnv(const std::vector<std::pair<const char*, const char*>>& values) {
    for (const auto& v : values) {
      const char* old = getenv(v.first);
      saved_.push_back({v.first, old != nullptr, old ? old : ""});
      if (v.second) {
        setenv(v.first, v.second, 1);
      } else {
        unsetenv(v.first);
      }
    }
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->was_set) {
        setenv(it->name.c_str(), it->value.c_str(), 1);
      } else {
        unsetenv(it->name.c_str());
      }
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  struct Saved {
    std::string name;
    bool was_set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

// The locale of the door's standard error: LANG alone decides.
inline std::vector<std::pair<const char*, const char*>> LocaleOnly(const char* lang) {
  return {{"LC_ALL", nullptr}, {"LC_CTYPE", nullptr}, {"LANG", lang}};
}
