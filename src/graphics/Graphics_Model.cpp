#include "graphics/Graphics_Model.h"

#include <charconv>
#include <cmath>
#include <cstdint>

void C3D_Model::Add(std::int32_t kind, const double* values, int count) {
  RModelEntry& entry = entries_.emplace_back();
  entry.kind = kind;
  for (int i = 0; i < count && i < kModelEntryValues; ++i) entry.values[i] = values[i];
}

namespace {

constexpr int kModelVersion = 100;
// The shortest entry line: eleven one-digit numbers, ten blanks and a line
// end. A count needing more bytes than are left cannot be right.
constexpr std::size_t kShortestEntryLine = 22;

// Reads whitespace-separated numbers and skips to line ends, as the model
// file is laid out; every fault is reported as false.
class CModelTextReader {
 public:
  explicit CModelTextReader(std::string_view text) : text_(text) {}

  bool ReadInteger(std::int64_t& out) {
    std::string_view token;
    if (!NextToken(token)) return false;
    std::size_t start = token[0] == '+' ? 1 : 0;
    if (start == token.size()) return false;
    if (token[start] == '-' && start == 1) return false;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data() + start, end, out);
    return ec == std::errc() && ptr == end;
  }

  bool ReadReal(double& out) {
    std::string_view token;
    if (!NextToken(token)) return false;
    std::size_t start = token[0] == '+' ? 1 : 0;
    if (start == token.size()) return false;
    // Only plain decimal notation: no "inf", "nan" or hexadecimal forms.
    const char first =
        token[start] == '-' && start == 0 && token.size() > 1 ? token[1] : token[start];
    if (!(first >= '0' && first <= '9') && first != '.') return false;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] =
        std::from_chars(token.data() + start, end, out, std::chars_format::general);
    return ec == std::errc() && ptr == end && std::isfinite(out);
  }

  // Moves past the next line end; false when the text ends first.
  bool NextLine() {
    const std::size_t lf = text_.find('\n', pos_);
    if (lf == std::string_view::npos) return false;
    pos_ = lf + 1;
    return true;
  }

  std::size_t Left() const { return text_.size() - pos_; }

 private:
  static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

  bool NextToken(std::string_view& token) {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsBlank(text_[pos_])) ++pos_;
    if (start == pos_) return false;
    token = text_.substr(start, pos_ - start);
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// A value as the model file writes it: fixed point with four decimals, first
// rounded to ten significant digits; values of ten or more integer digits in
// exponent notation. The point is always '.', whatever the locale.
void AppendValue(std::string& out, double v) {
  char buf[64];
  if (!std::isfinite(v)) {
    out += std::isnan(v) ? "NAN" : v > 0 ? "INF" : "-INF";
    return;
  }
  if (std::fabs(v) >= 1e10) {
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 9);
    out.append(buf, r.ptr);
    return;
  }
  // Rounding to ten significant digits first keeps noise below them out.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 9);
  double rounded = 0;
  std::from_chars(buf, r.ptr, rounded);
  r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 4);
  // A value that rounds to zero is written without a sign.
  const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  out += text == "-0.0000" ? text.substr(1) : text;
}

}  // namespace

bool C3D_Model::ReadText(std::string_view text) {
  entries_.clear();
  CModelTextReader reader(text);
  std::int64_t version = 0, count = 0;
  if (!reader.ReadInteger(version) || version != kModelVersion || !reader.NextLine()) return false;
  if (!reader.ReadInteger(count) || !reader.NextLine()) return false;
  if (count < 0 || static_cast<std::uint64_t>(count) > reader.Left() / kShortestEntryLine)
    return false;
  std::vector<RModelEntry> read(static_cast<std::size_t>(count));
  for (RModelEntry& entry : read) {
    std::int64_t kind = 0;
    if (!reader.ReadInteger(kind) || kind < 0 || kind > kModelEntryKindLast) return false;
    entry.kind = static_cast<std::int32_t>(kind);
    for (double& v : entry.values)
      if (!reader.ReadReal(v)) return false;
    if (!reader.NextLine()) return false;
  }
  entries_ = std::move(read);
  return true;
}

std::string C3D_Model::WriteText() const {
  std::string out = "100\r\n" + std::to_string(entries_.size()) + "\r\n";
  out.reserve(out.size() + entries_.size() * 120);
  for (const RModelEntry& entry : entries_) {
    out += std::to_string(entry.kind);
    for (double v : entry.values) {
      out += ' ';
      AppendValue(out, v);
    }
    out += "\r\n";
  }
  return out;
}

int CModelTable::Create() {
  for (std::size_t i = 0; i < models_.size(); ++i)
    if (!models_[i]) {
      models_[i] = std::make_unique<C3D_Model>();
      return static_cast<int>(i);
    }
  models_.push_back(std::make_unique<C3D_Model>());
  return static_cast<int>(models_.size() - 1);
}

void CModelTable::Destroy(int index) {
  if (Find(index)) models_[static_cast<std::size_t>(index)].reset();
}

C3D_Model* CModelTable::Find(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= models_.size()) return nullptr;
  return models_[static_cast<std::size_t>(index)].get();
}

void CModelTable::Clear() { models_.clear(); }
