/*
 * Keeps the high-score table in the current user's registry, one string value per rank, under a
 * key that includes the game's id. It also runs the table window through g_highscore_view. Each
 * row is encoded as sixteen score bytes followed by the name's bytes. Each byte is shifted by an
 * offset that depends on its position and the game's id, then written as two letters.
 * HighscoreInsert reads every rank, finds the new row's place and moves the lower rows down;
 * HighscoreShow inserts first, then lets the player type the name for that row.
 */
#include "dialogs/Dialog_Highscore.h"

#include "data/Option_Main.h"
#include "platform/Platform_Registry.h"

namespace {

constexpr std::string_view kLetters = "KLMNOPQRSTUVWXYZ";
constexpr std::size_t kScoreBytes = 16;

std::uint8_t Offset(std::uint32_t game_id, std::size_t i) {
  // The offset depends on both the byte's position and the game's id; decoding subtracts the same
  // offset modulo 256.
  return static_cast<std::uint8_t>((i * 37 + game_id % 251 + 91) % 256);
}

int Nibble(char c) {
  // A letter outside the alphabet gives -1, which makes decoding fail.
  const std::size_t at = kLetters.find(c);
  return at == std::string_view::npos ? -1 : int(at);
}

std::string Key() { return "\\Software\\Zelmor\\Scores\\" + std::to_string(g_game_id); }
std::string ValueName(int rank) { return "Rank" + std::to_string(rank); }

}  // namespace

std::string HighscoreEncode(std::uint32_t game_id, std::int32_t score, std::string_view name) {
  std::string bytes(kScoreBytes, '\0');
  // The score is sign-extended to 64 bits. Bytes 0 to 7 hold it low byte first, and bytes 8 to 15
  // are 0xFF for a negative score, else 0; so -1 gives sixteen 0xFF bytes.
  const auto wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(score));
  for (std::size_t i = 0; i < kScoreBytes; ++i)
    bytes[i] = static_cast<char>(i < 8 ? (wide >> (8 * i)) & 0xFF : (score < 0 ? 0xFF : 0));
  bytes += name;
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto s =
        static_cast<std::uint8_t>(static_cast<std::uint8_t>(bytes[i]) + Offset(game_id, i));
    out += kLetters[s >> 4];
    out += kLetters[s & 15];
  }
  return out;
}

bool HighscoreDecode(std::uint32_t game_id, std::string_view stored, std::int32_t& score,
                     std::string& name) {
  // The stored text must have an even length and at least the letters of the sixteen score bytes.
  if (stored.size() % 2 != 0 || stored.size() < 2 * kScoreBytes) return false;
  std::string bytes(stored.size() / 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int hi = Nibble(stored[2 * i]), lo = Nibble(stored[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(hi * 16 + lo - Offset(game_id, i)));
  }
  std::uint32_t low = 0;
  // Only the low four bytes are read back, low byte first, and these alone hold any 32-bit score.
  for (std::size_t i = 0; i < 4; ++i)
    low |= std::uint32_t(static_cast<std::uint8_t>(bytes[i])) << (8 * i);
  score = static_cast<std::int32_t>(low);
  name = bytes.substr(kScoreBytes);
  return true;
}

RHighscoreSettings& HighscoreSettings() {
  static RHighscoreSettings settings;
  return settings;
}

RHighscoreEntry HighscoreRead(int rank) {
  RHighscoreEntry entry{HighscoreSettings().nobody, 0};
  // An out-of-range rank, a missing or non-string value and an undecodable string all read as the
  // nobody name with score 0.
  if (rank < 1 || rank > kHighscoreRanks) return entry;
  const RRegistryValue v = PlatformRegistryRead(RegistryRoot::CurrentUser, Key(), ValueName(rank));
  if (v.kind != RRegistryValue::Kind::String) return entry;
  std::int32_t score = 0;
  std::string name;
  if (HighscoreDecode(static_cast<std::uint32_t>(g_game_id), v.text, score, name))
    entry = {std::move(name), score};
  return entry;
}

void HighscoreWrite(int rank, const RHighscoreEntry& entry) {
  if (rank < 1 || rank > kHighscoreRanks) return;
  RRegistryValue v;
  v.kind = RRegistryValue::Kind::String;
  v.text = HighscoreEncode(static_cast<std::uint32_t>(g_game_id), entry.score, entry.name);
  PlatformRegistryWrite(RegistryRoot::CurrentUser, Key(), ValueName(rank), v);
}

int HighscoreInsert(std::int32_t score, std::string_view name) {
  RHighscoreEntry rows[kHighscoreRanks];
  for (int i = 0; i < kHighscoreRanks; ++i) rows[i] = HighscoreRead(i + 1);
  int at = 0;
  while (at < kHighscoreRanks && rows[at].score >= score) ++at;
  if (at == kHighscoreRanks) return -1;
  // Rows from the new place down move one rank lower, taken from the saved copy; the last row is
  // dropped.
  for (int i = kHighscoreRanks - 1; i > at; --i) HighscoreWrite(i + 1, rows[i - 1]);
  HighscoreWrite(at + 1, {std::string(name), score});
  return at + 1;
}

void HighscoreClear() {
  for (int rank = 1; rank <= kHighscoreRanks; ++rank) HighscoreWrite(rank, {"<nobody>", 0});
}

bool HighscoreKey(RHighscoreDialog& dialog, int key, int ch) {
  // Escape (27) and Enter (13) close the window; other keys edit the name only when a row was won.
  if (key == 27 || key == 13) return true;
  if (dialog.rank < 1) return false;
  if (key == 8) {
    if (!dialog.typed.empty()) dialog.typed.pop_back();
  } else if (ch >= 32) {
    dialog.typed += static_cast<char>(ch);
  }
  return false;
}

void HighscoreShow(std::int32_t score) {
  RHighscoreDialog dialog;
  // The row is inserted with an empty name first, so it is among the rows read for the window.
  dialog.rank = HighscoreInsert(score, "");
  if (!g_highscore_view.available()) return;
  for (int i = 0; i < kHighscoreRanks; ++i) dialog.rows[i] = HighscoreRead(i + 1);
  while (!g_highscore_view.frame(dialog)) dialog.first_frame = false;
  g_highscore_view.hide();
  // After the window closes, the typed name is written over the new row.
  if (dialog.rank >= 1) HighscoreWrite(dialog.rank, {dialog.typed, score});
}
