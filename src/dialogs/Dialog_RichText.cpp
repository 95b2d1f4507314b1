/*
 * Turns the game information text into paragraphs of styled runs. Rich text goes through CReader
 * in one pass over the bytes: '{' saves a copy of the current state and '}' restores it, a
 * backslash starts a control word or symbol, and other bytes become characters. Char sends each
 * character to the current destination: the text, the font table, the colour table or nowhere.
 * Font names and colours collected from the tables are looked up as each text character is stored.
 * Plain text is split at line feeds and kept as UTF-8 or converted from Windows-1252, and
 * RichTextPage maps the runs to the platform's drawn spans.
 */
#include "dialogs/Dialog_RichText.h"

#include <algorithm>
#include <array>
#include <map>

#include "graphics/Graphics_Draw.h"

namespace {

// Windows-1252 bytes 0x80..0x9F as Unicode; the rest of the page is Latin-1.
constexpr std::array<std::uint16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

std::uint32_t FromCodePage(std::uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  // Surrogate values are not characters on their own, so they become U+FFFD rather than invalid
  // UTF-8.
  if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Values past the Unicode range are clamped to U+10FFFF so the four-byte form stays valid.
    cp = std::min<std::uint32_t>(cp, 0x10FFFF);
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Checks each lead byte's length pattern and that the expected number of 10xxxxxx continuation
// bytes follow it.
bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<std::uint8_t>(s[i]);
    const int extra = c < 0x80         ? 0
                      : (c >> 5) == 6  ? 1
                      : (c >> 4) == 14 ? 2
                      : (c >> 3) == 30 ? 3
                                       : -1;
    // A sequence that would run past the end makes the text non-UTF-8, e.g. a lead byte 0xC3 as
    // the last byte.
    if (extra < 0 || i + std::size_t(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<std::uint8_t>(s[i + std::size_t(k)]) >> 6) != 2) return false;
    i += std::size_t(extra) + 1;
  }
  return true;
}

// Where characters go: the text, the font table's names, the colour table's separators, or
// nowhere.
enum class EDest { Text, FontTable, ColorTable, Skip };

// The formatting state; a copy is saved on '{' and restored on '}', so settings changed inside a
// group end with it.
struct RState {
  EDest dest = EDest::Text;
  int font = -1;  // -1: the default font
  int size = 12;
  bool bold = false, italic = false, underline = false;
  int color = 0;  // index in the colour table; 0 is the default colour
  ERichAlign align = ERichAlign::Left;
  int skip_after_unicode = 1;
};

constexpr std::size_t kDepthLimit = 256;  // deeper groups are read as text of the deepest
// Parameters stop growing at one million, which keeps value far inside long long and the int cast
// below.
constexpr int kParamLimit = 1000000;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class CReader {
 public:
  // Starts with one empty paragraph so Char and Paragraph can always use paragraphs.back().
  explicit CReader(std::string_view s) : s_(s) { out_.paragraphs.emplace_back(); }

  RRichText Read() {
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '{') {
        ++i_;
        if (stack_.size() < kDepthLimit) stack_.push_back(cur_);
      } else if (c == '}') {
        ++i_;
        EndGroup();
      } else if (c == '\\') {
        ++i_;
        Control();
      } else if (c == '\r' || c == '\n') {
        ++i_;
      } else {
        ++i_;
        Char(FromCodePage(static_cast<std::uint8_t>(c)));
      }
    }
    return std::move(out_);
  }

 private:
  // A group closing inside the font table ends the entry being read even without a ';'. An
  // unmatched '}' keeps the current state.
  void EndGroup() {
    if (cur_.dest == EDest::FontTable) StoreFontName();
    if (stack_.empty()) return;
    cur_ = stack_.back();
    stack_.pop_back();
  }

  void StoreFontName() {
    // Trims blanks and trailing semicolons, e.g. " Arial;" gives "Arial"; the name is kept only
    // after an \f number has set defining_font_.
    std::string name = pending_font_;
    while (!name.empty() && (name.back() == ' ' || name.back() == ';')) name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (!name.empty() && defining_font_ >= 0) fonts_[defining_font_] = name;
    pending_font_.clear();
  }

  void Control() {
    // A backslash at the very end of the text is dropped.
    if (i_ >= s_.size()) return;
    const char c = s_[i_];
    if (IsLetter(c)) {
      const std::size_t start = i_;
      while (i_ < s_.size() && IsLetter(s_[i_]) && i_ - start < 32) ++i_;
      const std::string_view word = s_.substr(start, i_ - start);
      bool has = false, negative = false;
      long long value = 0;
      // A '-' counts as a sign only when a digit follows: \li-20 gives -20, while in \b- the '-'
      // stays as text.
      if (i_ < s_.size() && s_[i_] == '-' && i_ + 1 < s_.size() && IsDigit(s_[i_ + 1])) {
        negative = true;
        ++i_;
      }
      while (i_ < s_.size() && IsDigit(s_[i_])) {
        has = true;
        if (value < kParamLimit) value = value * 10 + (s_[i_] - '0');
        ++i_;
      }
      // One space after a control word is its delimiter and is consumed, not stored as text.
      if (i_ < s_.size() && s_[i_] == ' ') ++i_;
      // \fs24 gives has true and param 24; a bare \b gives has false and param 0.
      const int param = int(std::min<long long>(value, kParamLimit)) * (negative ? -1 : 1);
      Word(word, has, param);
      return;
    }
    ++i_;
    switch (c) {
      // \'hh: up to two hex digits give a code-page byte, so \'e9 yields U+00E9; with no hex digit
      // nothing is emitted.
      case '\'': {
        int v = 0, digits = 0;
        while (digits < 2 && i_ < s_.size()) {
          const char h = s_[i_];
          const int d = IsDigit(h)               ? h - '0'
                        : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                        : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                                 : -1;
          if (d < 0) break;
          v = v * 16 + d;
          ++digits;
          ++i_;
        }
        if (digits > 0) Char(FromCodePage(static_cast<std::uint8_t>(v)));
        break;
      }
      // \* marks a destination to ignore, so everything up to its group's close is dropped.
      case '*':
        cur_.dest = EDest::Skip;
        break;
      case '\\':
      case '{':
      case '}':
        Char(static_cast<unsigned char>(c));
        break;
      case '~':
        Char(0xA0);
        break;
      case '_':
        Char('-');
        break;
      // A backslash before a raw line break is a paragraph break.
      case '\r':
      case '\n':
        Paragraph();
        break;
      default:
        break;  // \- and unknown symbols
    }
  }

  void Word(std::string_view w, bool has, int p) {
    static const std::map<std::string_view, std::uint32_t> kSymbols = {
        {"emdash", 0x2014},    {"endash", 0x2013},  {"bullet", 0x2022},
        {"lquote", 0x2018},    {"rquote", 0x2019},  {"ldblquote", 0x201C},
        {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}};
    static const std::string_view kSkipped[] = {"stylesheet",   "info",       "pict",
                                                "header",       "footer",     "headerl",
                                                "headerr",      "headerf",    "footerl",
                                                "footerr",      "footerf",    "footnote",
                                                "object",       "listtable",  "listoverridetable",
                                                "fldinst",      "themedata",  "colorschememapping",
                                                "latentstyles", "datastore",  "xmlnstbl",
                                                "rsidtbl",      "generator",  "filetbl",
                                                "revtbl",       "nonshppict", "bkmkstart",
                                                "bkmkend",      "comment",    "annotation",
                                                "atnid",        "atnauthor"};
    // A toggle with no number or a nonzero number turns on; \b0 turns it off.
    const bool on = !has || p != 0;
    if (w == "fonttbl") {
      cur_.dest = EDest::FontTable;
    } else if (w == "colortbl") {
      cur_.dest = EDest::ColorTable;
      // A new colour table replaces any earlier one and resets the colour being built.
      colors_.clear();
      red_ = green_ = blue_ = 0;
      color_set_ = false;
    } else if (std::find(std::begin(kSkipped), std::end(kSkipped), w) != std::end(kSkipped)) {
      cur_.dest = EDest::Skip;
    } else if (cur_.dest == EDest::FontTable && w == "f") {
      StoreFontName();
      defining_font_ = p;
    } else if (cur_.dest == EDest::ColorTable) {
      const int v = std::clamp(p, 0, 255);
      if (w == "red") red_ = v, color_set_ = true;
      if (w == "green") green_ = v, color_set_ = true;
      if (w == "blue") blue_ = v, color_set_ = true;
    } else if (cur_.dest != EDest::Text) {
      // Nothing else counts inside the tables and skipped groups.
    } else if (w == "par") {
      Paragraph();
    } else if (w == "line") {
      Char('\n');
    } else if (w == "tab") {
      Char('\t');
    } else if (w == "pard") {
      cur_.align = ERichAlign::Left;
    } else if (w == "plain") {
      cur_.font = -1;
      cur_.size = 12;
      cur_.bold = cur_.italic = cur_.underline = false;
      cur_.color = 0;
    } else if (w == "b") {
      cur_.bold = on;
    } else if (w == "i") {
      cur_.italic = on;
    } else if (w == "ul") {
      cur_.underline = on;
    } else if (w == "ulnone") {
      cur_.underline = false;
    } else if (w == "f") {
      cur_.font = p;
    } else if (w == "deff") {
      default_font_ = p;
    } else if (w == "fs") {
      // \fs counts half-points, so \fs24 is 12 points; the result is kept in 1..400.
      cur_.size = std::clamp(p / 2, 1, 400);
    } else if (w == "cf") {
      cur_.color = p;
    } else if (w == "ql") {
      cur_.align = ERichAlign::Left;
    } else if (w == "qc") {
      cur_.align = ERichAlign::Center;
    } else if (w == "qr") {
      cur_.align = ERichAlign::Right;
    } else if (w == "qj") {
      cur_.align = ERichAlign::Justify;
    } else if (w == "uc") {
      cur_.skip_after_unicode = std::clamp(p, 0, 8);
    } else if (w == "u") {
      Char(static_cast<std::uint32_t>(p < 0 ? p + 65536 : p));
      SkipFallback(cur_.skip_after_unicode);
    } else if (const auto it = kSymbols.find(w); it != kSymbols.end()) {
      Char(it->second);
    }
  }

  // The characters that stand in for a Unicode character for older readers.
  void SkipFallback(int count) {
    for (; count > 0 && i_ < s_.size(); --count) {
      const char c = s_[i_];
      if (c == '{' || c == '}') return;
      if (c == '\\') {
        if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
          // min keeps i_ within the text when the escape is cut short at its end.
          i_ += std::min<std::size_t>(4, s_.size() - i_);
          continue;
        }
        return;
      }
      ++i_;
    }
  }

  void Paragraph() {
    // Breaks inside tables or skipped groups open no paragraph.
    if (cur_.dest != EDest::Text) return;
    // The finished paragraph takes the alignment in force at its end.
    out_.paragraphs.back().align = cur_.align;
    out_.paragraphs.emplace_back();
  }

  void Char(std::uint32_t cp) {
    switch (cur_.dest) {
      case EDest::Skip:
        return;
      case EDest::FontTable:
        if (cp == ';') {
          StoreFontName();
        } else {
          AppendUtf8(pending_font_, cp);
        }
        return;
      case EDest::ColorTable:
        if (cp == ';') {
          // Each ';' ends one colour entry, packed as red | green << 8 | blue << 16; an entry with
          // no component, such as an empty leading one, is -1, the default colour.
          colors_.push_back(color_set_ ? red_ | green_ << 8 | blue_ << 16 : -1);
          red_ = green_ = blue_ = 0;
          color_set_ = false;
        }
        return;
      case EDest::Text:
        break;
    }
    RRichParagraph& para = out_.paragraphs.back();
    para.align = cur_.align;
    RRichRun run;
    // With no \f in force the \deff font is used; a font number missing from the table leaves the
    // run's default name.
    const int font = cur_.font >= 0 ? cur_.font : default_font_;
    if (const auto it = fonts_.find(font); it != fonts_.end()) run.font = it->second;
    run.size = cur_.size;
    run.bold = cur_.bold;
    run.italic = cur_.italic;
    run.underline = cur_.underline;
    // \cf indexes the colour table; an index outside it gives -1, the default colour.
    run.color =
        cur_.color >= 0 && std::size_t(cur_.color) < colors_.size() ? colors_[cur_.color] : -1;
    // A new run starts only when some attribute differs from the last run's, so consecutive
    // characters in one style share a run.
    if (para.runs.empty() || para.runs.back().font != run.font ||
        para.runs.back().size != run.size || para.runs.back().bold != run.bold ||
        para.runs.back().italic != run.italic || para.runs.back().underline != run.underline ||
        para.runs.back().color != run.color)
      para.runs.push_back(std::move(run));
    AppendUtf8(para.runs.back().text, cp);
  }

  std::string_view s_;
  std::size_t i_ = 0;
  RRichText out_;
  RState cur_;
  std::vector<RState> stack_;
  // Font names by number, from the font table.
  std::map<int, std::string> fonts_;
  // Set by \deff; font 0 until then.
  int default_font_ = 0;
  // The font table entry whose name is being read, -1 before any \f.
  int defining_font_ = -1;
  std::string pending_font_;
  std::vector<std::int32_t> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool color_set_ = false;
};

}  // namespace

// Every paragraph, the last included, ends with a line feed, so plain input "a\n" gives "a\n\n".
std::string RRichText::Plain() const {
  std::string out;
  for (const RRichParagraph& p : paragraphs) {
    for (const RRichRun& r : p.runs) out += r.text;
    out += '\n';
  }
  return out;
}

RRichText ReadRichText(std::string_view text) {
  // Only the first five bytes decide between rich and plain text.
  if (text.substr(0, 5) == "{\\rtf") return CReader(text).Read();
  RRichText out;
  // The whole text is checked once: valid UTF-8 is copied byte by byte, anything else is read as
  // Windows-1252.
  const bool utf8 = IsUtf8(text);
  out.paragraphs.emplace_back();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Carriage returns are dropped, so CR LF ends a line just as LF does.
    if (c == '\r') continue;
    if (c == '\n') {
      out.paragraphs.emplace_back();
      continue;
    }
    RRichParagraph& p = out.paragraphs.back();
    // A plain paragraph holds at most one run, in the default style.
    if (p.runs.empty()) p.runs.emplace_back();
    if (utf8)
      p.runs.back().text += c;
    else
      AppendUtf8(p.runs.back().text, FromCodePage(static_cast<std::uint8_t>(c)));
  }
  return out;
}

std::vector<RDialogParagraph> RichTextPage(const RRichText& text) {
  std::vector<RDialogParagraph> page;
  page.reserve(text.paragraphs.size());
  for (const RRichParagraph& p : text.paragraphs) {
    RDialogParagraph& out = page.emplace_back();
    // Justify has no value of its own here and maps to 0, like Left.
    out.align = p.align == ERichAlign::Center ? 1 : p.align == ERichAlign::Right ? 2 : 0;
    for (const RRichRun& r : p.runs)
      out.spans.push_back({r.text, r.color < 0 ? 0xFF000000u : DrawDeviceColor(r.color, 1.0),
                           r.underline, PlatformDialogFont(r.font, r.size, r.bold, r.italic)});
  }
  return page;
}
