// Length-limited texts: a text(N) field keeps its first N characters on every
// assignment, silently. Characters are CP437 bytes held in a std::string.
#pragma once

#include <cstddef>
#include <string>

template <size_t N>
class Text {
  static_assert(N <= 255, "texts hold at most 255 characters");

 public:
  Text() = default;
  Text(const std::string& s) : s_(s.substr(0, N)) {}  // NOLINT: implicit by design
  Text(const char* s) : Text(std::string(s)) {}        // NOLINT
  Text& operator=(const std::string& s) {
    s_.assign(s, 0, N);
    return *this;
  }
  Text& operator=(const char* s) { return *this = std::string(s); }

  const std::string& str() const { return s_; }
  operator const std::string&() const { return s_; }  // NOLINT
  size_t size() const { return s_.size(); }
  bool empty() const { return s_.empty(); }
  char operator[](size_t i) const { return s_[i]; }
  static constexpr size_t capacity() { return N; }

  friend bool operator==(const Text& a, const std::string& b) { return a.s_ == b; }
  friend bool operator!=(const Text& a, const std::string& b) { return a.s_ != b; }
  friend std::string operator+(const Text& a, const std::string& b) { return a.s_ + b; }
  friend std::string operator+(const std::string& a, const Text& b) { return a + b.s_; }
  friend std::string operator+(const Text& a, const char* b) { return a.s_ + b; }
  friend std::string operator+(const char* a, const Text& b) { return a + b.s_; }

 private:
  std::string s_;
};

// Cuts a working text to the 255 characters every kit text holds.
inline std::string Cut255(std::string s) {
  if (s.size() > 255) s.resize(255);
  return s;
}
