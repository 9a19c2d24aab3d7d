// The topic viewer: the ANSI pager for ANSI callers, ShowFile for the others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/find/find_match.h"

void ShowTopic(const std::string& name);
void DisplayFile(const std::string& name);
void ShowPlainTopic(const std::string& name);
// The names the viewer tries for a topic, in order: the name, then with
// ".ANS", then with ".ASC", in the topic directory.
std::vector<std::string> TopicFileNames(const std::string& name);
std::string ResolveTopicFile(const std::string& name);
bool FileOpens(const std::string& path);

// The pager's state during one DisplayFile call.
struct ViewerState {
  int32_t TotalLines = 0;  // lines in the file
  int32_t TopLine = 0;     // file lines above the page
  int16_t PageLines = 21;  // file lines per page: ScreenLength - 3
  bool NeedSeek = true;    // the next page starts again at TopLine
  bool LeaveViewer = false;
  bool TimeShown = false;  // the minutes field has been written
  int16_t TimeLastShown = 0;
};
extern ViewerState Viewer;

// A topic opened from a search's results (app/find.h): the words, and the
// line (from 0) to open at, put on top and marked; -1 opens at the start.
// While active, F jumps to the next line holding a word.
struct ViewerFind {
  bool Active = false;
  FindWords Words;
  int32_t OpenLine = -1;
};
extern ViewerFind ViewerSearch;

void DrawViewerHeader();
void ShowTimeLeft();
void DrawFooterBars();
void ViewerPrompt();
void ScrollBy(int16_t delta);
