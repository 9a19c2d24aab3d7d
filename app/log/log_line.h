// The usage log's line format: one JSON object a line, flat, every value a
// string or a whole number, written in UTF-8. The door writes the lines
// (LogLineWriter) and `tavlin --stats` reads them back (ParseLogLine); both
// use the key and event names below, so the two never drift apart.
//
// Text the caller controls (a name from a drop file, typed words) is escaped
// as JSON asks: a quote, a backslash and every control byte become escapes,
// so no value can end the line, close its string to start a field of its
// own, or forge an event.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Event names.
constexpr char kEventCallStart[] = "call-start";
constexpr char kEventTopicOpen[] = "topic-open";
constexpr char kEventTopicLeft[] = "topic-left";
constexpr char kEventCatalogue[] = "catalogue";
constexpr char kEventSearch[] = "search";
constexpr char kEventCallEnd[] = "call-end";

// Builds one line: the time stamp, the node, the call and the event first,
// then the fields in the order they are added; Line() ends it with LF.
class LogLineWriter {
 public:
  LogLineWriter(const std::string& time, int node, const std::string& call, const char* event);
  // A text in code page 437 (the door's own characters), written as UTF-8.
  LogLineWriter& Text(const char* key, const std::string& cp437);
  LogLineWriter& Number(const char* key, int64_t value);
  std::string Line() const { return line_ + "}\n"; }

 private:
  std::string line_;
};

// A time stamp in ISO 8601 with its offset: 2026-03-14T21:07:45+01:00.
std::string IsoStamp(int year, int month, int day, int hour, int minute, int second,
                     int offset_minutes);

// One line read back: its fields in order, texts unescaped (UTF-8), numbers
// as written.
struct LogField {
  std::string Key;
  std::string Value;
  bool IsNumber = false;
};
class LogRecord {
 public:
  // The field's value, or nullptr when the line has no such field.
  const std::string* Get(std::string_view key) const;
  // A whole-number field (or a text of digits); false when there is none.
  bool GetNumber(std::string_view key, int64_t* value) const;
  size_t size() const { return count_; }
  const LogField& operator[](size_t i) const { return fields_[i]; }

 private:
  friend bool ParseLogLine(std::string_view line, LogRecord* record);
  LogField& Add();
  std::vector<LogField> fields_;  // kept between lines, so reading allocates little
  size_t count_ = 0;
};

// Reads one line (without its LF; a CR before it is allowed) as the writer
// writes them: a flat JSON object of strings and whole numbers. False for
// anything else (a torn line, nested values, text after the object, a
// string that is not valid UTF-8 once unescaped, a number of more than 18
// digits).
bool ParseLogLine(std::string_view line, LogRecord* record);
