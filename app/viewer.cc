// The topic viewer.
#include "app/viewer.h"

// The display calls return without output, a topic name resolves to itself unchanged, and
// FileOpens answers false for every path.
void ShowTopic(const std::string& name) {}
void DisplayFile(const std::string& name) {}
void ShowPlainTopic(const std::string& name) {}
std::string ResolveTopicFile(const std::string& name) { return name; }
bool FileOpens(const std::string& path) { return false; }
