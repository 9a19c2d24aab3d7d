// The library checker's problem list and how it is written.
#include "app/check/check_report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

namespace {

std::string Safe(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Unsigned first: where char is signed, a byte such as 0xFE would be negative and print as
    // more than two hex digits.
    const uint8_t b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      // Room for four characters and the closing NUL, as in \x1B.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

// Only 1 takes the singular, so 0 reads "0 files".
std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void CheckReport::Add(const std::string& file, int line, const std::string& message) {
  problems_.push_back({file, line, message});
}

std::vector<CheckProblem> CheckReport::InFileOrder() const {
  std::map<std::string, size_t> rank;
  // emplace leaves a name already ranked alone: problems in A, B, A give A rank 0 and B rank 1.
  for (const CheckProblem& p : problems_) rank.emplace(p.File, rank.size());
  std::vector<CheckProblem> sorted = problems_;
  std::stable_sort(sorted.begin(), sorted.end(), [&](const CheckProblem& a, const CheckProblem& b) {
    const size_t ra = rank[a.File], rb = rank[b.File];
    return ra != rb ? ra < rb : a.Line < b.Line;
  });
  return sorted;
}

std::string ProblemLine(const CheckProblem& problem) {
  std::string where = problem.File;
  if (problem.Line > 0) where += ":" + std::to_string(problem.Line);
  // Escaping the joined text covers the file name too, and a line feed becomes \x0A, keeping each
  // problem on one line.
  return Safe(where + ": " + problem.Message);
}

std::string SummaryLine(const CheckReport& report) {
  const size_t n = report.Problems().size();
  return Count(report.Catalogues, "catalogue", "catalogues") + ", " +
         Count(report.Topics, "topic", "topics") + " and " + Count(report.Files, "file", "files") +
         " checked: " +
         (n == 0 ? std::string("no problems found")
                 : Count(static_cast<int>(n), "problem", "problems") + " found");
}

std::string Quote(const std::string& text) {
  return "'" + text + "'";
}
