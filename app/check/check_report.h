// The library checker's report: problems as "FILE:LINE: message", one a
// line, file by file, and the summary line at the end.
#pragma once

#include <string>
#include <vector>

struct CheckProblem {
  std::string File;
  int Line = 0;  // from 1; 0 when the problem is the file's as a whole
  std::string Message;
};

class CheckReport {
 public:
  void Add(const std::string& file, int line, const std::string& message);
  const std::vector<CheckProblem>& Problems() const { return problems_; }
  // The problems as they are written: each file's together, the files in the
  // order their first problem was found, each file's in line order.
  std::vector<CheckProblem> InFileOrder() const;

  int Catalogues = 0;  // catalogues read
  int Topics = 0;      // topic entries looked up (and the command line's topic)
  int Files = 0;       // topic files read

 private:
  std::vector<CheckProblem> problems_;
};

// "FILE:LINE: message", or "FILE: message" for line 0. Every byte outside
// printable ASCII is written as \xNN, so nothing from a file acts on the
// sysop's terminal.
std::string ProblemLine(const CheckProblem& problem);
// "2 catalogues, 21 topics and 42 files checked: no problems found".
std::string SummaryLine(const CheckReport& report);
// 'text' in quotes, for messages.
std::string Quote(const std::string& text);
