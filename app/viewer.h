// The topic viewer: the ANSI pager for ANSI callers, ShowFile for the others.
#pragma once

#include <cstdint>
#include <string>

void ShowTopic(const std::string& name);
void DisplayFile(const std::string& name);
void ShowPlainTopic(const std::string& name);
std::string ResolveTopicFile(const std::string& name);
bool FileOpens(const std::string& path);
