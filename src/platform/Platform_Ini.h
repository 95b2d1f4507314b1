// INI files with the rules of profile strings: "[section]" lines open a
// section, "key=value" lines hold entries, and lines starting with ";" are
// comments. Section and key names match without regard to ASCII letter case
// and the first match wins; names and values lose the blanks around them,
// and a value enclosed in a pair of matching quotes loses the quotes. A value
// may itself hold "=". Every line that is not changed is written back as it
// was, in its place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CIniText {
 public:
  CIniText() = default;
  explicit CIniText(std::string_view text);

  // The value of the first matching key of the first matching section.
  bool Read(std::string_view section, std::string_view key, std::string& value) const;
  bool KeyExists(std::string_view section, std::string_view key) const;
  bool SectionExists(std::string_view section) const;
  // Replaces the value of the first matching key in place, or adds the key at
  // the end of the section, or adds the section at the end of the text.
  void Write(std::string_view section, std::string_view key, std::string_view value);
  void DeleteKey(std::string_view section, std::string_view key);
  // Removes the first matching section with all its lines.
  void DeleteSection(std::string_view section);
  // The text, every line ended by the line end the text used first (CR LF
  // when it had none).
  std::string Text() const;

 private:
  // The line index of the first matching section header, or -1.
  int FindSection(std::string_view section) const;
  // The index after the last line of the section whose header is at `header`.
  int SectionEnd(int header) const;
  int FindKey(int header, std::string_view key) const;

  std::vector<std::string> lines_;
  std::string line_end_ = "\r\n";
};

// Reads an INI file; a missing file reads as an empty text. False when the
// file exists but cannot be read.
bool PlatformIniLoad(const std::string& path, CIniText& ini);
// Writes the text to a temporary file beside the INI file and renames it over
// the file, so that a crash leaves the old file or the whole new one.
bool PlatformIniSave(const std::string& path, const CIniText& ini);
