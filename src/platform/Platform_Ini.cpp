/*
 * Parses INI text into a list of lines, answers lookups by scanning that list and edits it in
 * place, then joins it back with one line end. FindSection locates a header, SectionEnd marks
 * where its body stops and FindKey searches that body; Read, Write and both deletes build on these
 * three. Lines before the first header belong to no section and are never found by key. Loading
 * reads through the file functions, and saving goes through the atomic writer.
 */
#include "platform/Platform_Ini.h"

#include <cstdint>
#include <utility>

#include "platform/Platform_Files.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_System.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The section name of a header line, or false for any other line.
bool HeaderName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  line.remove_prefix(1);
  const std::size_t close = line.find(']');
  // A header without ']' takes the rest of the line as its name.
  name = Trim(line.substr(0, close));
  return true;
}

// The key and value of an entry line, or false for headers, comments and
// lines without "=".
bool Entry(std::string_view line, std::string_view& key, std::string_view& value) {
  line = Trim(line);
  // A line starting with '[' or ';' is never an entry, even when it holds '='.
  if (line.empty() || line.front() == ';' || line.front() == '[') return false;
  const std::size_t eq = line.find('=');
  // The first '=' splits the line, so "a = b=c" gives key "a" and value "b=c".
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  // Quotes go only when the value has two or more characters and starts and ends with the same
  // quote character.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return true;
}

}  // namespace

CIniText::CIniText(std::string_view text) {
  bool end_seen = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    // CR LF counts as one line end and a lone CR or LF as one each, so two line ends in a row make
    // an empty line.
    const std::size_t end_length =
        text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    if (!end_seen) {
      // Only the first line end seen is kept; Text later puts it after every line.
      line_end_ = std::string(text.substr(i, end_length));
      end_seen = true;
    }
    lines_.emplace_back(text.substr(start, i - start));
    i += end_length - 1;
    start = i + 1;
  }
  // Trailing text with no line end becomes the last line, and Text gives it a line end; an empty
  // input gives no lines.
  if (start < text.size()) lines_.emplace_back(text.substr(start));
}

int CIniText::FindSection(std::string_view section) const {
  std::string_view name;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (HeaderName(lines_[i], name) && PlatformEqualIgnoringCase(name, Trim(section)))
      return static_cast<int>(i);
  return -1;
}

int CIniText::SectionEnd(int header) const {
  std::string_view name;
  int i = header + 1;
  while (i < static_cast<int>(lines_.size()) && !HeaderName(lines_[i], name)) ++i;
  return i;
}

int CIniText::FindKey(int header, std::string_view key) const {
  std::string_view name, value;
  const int end = SectionEnd(header);
  for (int i = header + 1; i < end; ++i)
    if (Entry(lines_[i], name, value) && PlatformEqualIgnoringCase(name, Trim(key))) return i;
  return -1;
}

bool CIniText::Read(std::string_view section, std::string_view key, std::string& value) const {
  const int header = FindSection(section);
  const int line = header < 0 ? -1 : FindKey(header, key);
  if (line < 0) return false;
  std::string_view name, found;
  Entry(lines_[line], name, found);
  value = found;
  return true;
}

bool CIniText::KeyExists(std::string_view section, std::string_view key) const {
  const int header = FindSection(section);
  return header >= 0 && FindKey(header, key) >= 0;
}

bool CIniText::SectionExists(std::string_view section) const { return FindSection(section) >= 0; }

void CIniText::Write(std::string_view section, std::string_view key, std::string_view value) {
  // Only the key is trimmed; the value is stored exactly as given.
  const std::string entry = std::string(Trim(key)) + "=" + std::string(value);
  const int header = FindSection(section);
  if (header < 0) {
    std::string heading = "[";
    heading += Trim(section);
    heading += ']';
    // A new section goes at the very end of the text, after any trailing blank lines.
    lines_.push_back(std::move(heading));
    lines_.push_back(entry);
    return;
  }
  const int line = FindKey(header, key);
  if (line >= 0) {
    // The key keeps the spelling the file gave it.
    std::string_view name, old_value;
    Entry(lines_[line], name, old_value);
    lines_[line] = std::string(name) + "=" + std::string(value);
    return;
  }
  // After the section's last line that is not blank.
  int at = SectionEnd(header);
  while (at > header + 1 && Trim(lines_[at - 1]).empty()) --at;
  lines_.insert(lines_.begin() + at, entry);
}

void CIniText::DeleteKey(std::string_view section, std::string_view key) {
  const int header = FindSection(section);
  const int line = header < 0 ? -1 : FindKey(header, key);
  // Only the first matching key goes; a later duplicate then becomes the one Read finds.
  if (line >= 0) lines_.erase(lines_.begin() + line);
}

void CIniText::DeleteSection(std::string_view section) {
  const int header = FindSection(section);
  // The erase runs from the header up to the next header, so it also takes the section's comments
  // and blank lines.
  if (header >= 0) lines_.erase(lines_.begin() + header, lines_.begin() + SectionEnd(header));
}

std::string CIniText::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + line_end_;
  return text;
}

bool PlatformIniLoad(const std::string& path, CIniText& ini) {
  // The text is reset first, so a failed read leaves it empty.
  ini = CIniText();
  if (!PlatformIsFile(path)) return true;
  std::vector<std::uint8_t> bytes;
  if (!PlatformReadFile(path, bytes)) return false;
  ini = CIniText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return true;
}

bool PlatformIniSave(const std::string& path, const CIniText& ini) {
  return PlatformWriteFileAtomic(path, ini.Text());
}
