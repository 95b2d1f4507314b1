/*
 * Reads a project folder, its project.json manifest plus the image, sound and code files it names,
 * and feeds each resource to the game writer. Run parses the manifest and first collects every
 * resource name, so references by name resolve in any order. It then reads each section in a fixed
 * order, adding one record or empty slot per list item. Problems are reported through Error with
 * the JSON path of the field, and reading goes on after them. Code is compiled last, against the
 * collected script names, constants and extension functions.
 */
#include "pack/Project_Pack.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "code/Code_Constant.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "data/Font_Class.h"
#include "data/Sprite_Class.h"
#include "data/Texture_Seam.h"
#include "pack/Pack_Background.h"
#include "pack/Pack_Font.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Script.h"
#include "pack/Pack_Sound.h"
#include "pack/Pack_Sprite.h"
#include "pack/Pack_TimeLine.h"
#include "pack/Project_Json.h"
#include "pack/Project_Reader.h"
#include "platform/Platform_Image.h"

namespace fs = std::filesystem;

// A missing key gives def silently. A present key of the wrong type or outside 32 bits is reported
// and also gives def, so reading continues with a usable value.
std::int32_t ProjectReader::Int(const Json& obj, const char* key, std::int32_t def,
                                const std::string& where) {
  if (!Has(obj, key)) return def;
  const Json& v = obj[key];
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= INT32_MIN && n <= INT32_MAX) return static_cast<std::int32_t>(n);
  }
  Error(where + "." + key, "expected a whole number (32 bits)");
  return def;
}

bool ProjectReader::Bool(const Json& obj, const char* key, bool def, const std::string& where) {
  if (!Has(obj, key)) return def;
  if (obj[key].is_boolean()) return obj[key].get<bool>();
  Error(where + "." + key, "expected true or false");
  return def;
}

std::string ProjectReader::Text(const Json& obj, const char* key, const std::string& def,
                                const std::string& where) {
  if (!Has(obj, key)) return def;
  std::string out;
  if (TextFromJson(obj[key], out)) return out;
  Error(where + "." + key, "expected a text");
  return def;
}

// "#RRGGBB" swaps red and blue: "#FF8000" is 0xFF8000 and becomes 0x0080FF, with red in the low
// byte.
std::int32_t ProjectReader::Color(const Json& obj, const char* key, std::int32_t def,
                                  const std::string& where) {
  if (!Has(obj, key)) return def;
  const Json& v = obj[key];
  if (v.is_string()) {
    // "#RRGGBB" as on the web; the game keeps red in the low byte.
    const std::string s = v.get<std::string>();
    // Checking all six digits first means stoul is only ever given six hex digits.
    if (s.size() == 7 && s[0] == '#' &&
        s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      const unsigned long rgb = std::stoul(s.substr(1), nullptr, 16);
      return static_cast<std::int32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) |
                                       ((rgb & 0xFF) << 16));
    }
    Error(where + "." + key, "expected a colour as a number or \"#RRGGBB\"");
    return def;
  }
  // Non-strings go through Int, so a plain number is taken as already in the game's byte order.
  return Int(obj, key, def, where);
}

void ProjectReader::CheckKeys(const Json& obj, std::initializer_list<const char*> known,
                              const std::string& where) {
  // A non-object is left to the caller's own type check.
  if (!obj.is_object()) return;
  for (const auto& item : obj.items()) {
    // Each key that is not in known is reported as an unknown field, so a misspelt key is an error
    // rather than ignored.
    if (std::find_if(known.begin(), known.end(), [&](const char* k) { return item.key() == k; }) ==
        known.end())
      Error(where + "." + item.key(), "unknown field");
  }
}

bool ProjectReader::IsObject(const Json& j, const std::string& where) {
  if (j.is_object()) return true;
  Error(where, "expected an object ({...})");
  return false;
}

// Reads the whole file as bytes through PathOf; a missing file and a failed read give different
// messages.
bool ProjectReader::ReadText(const std::string& file, std::string& out, const std::string& where) {
  std::error_code ec;
  const std::string path = PathOf(file);
  if (!fs::is_regular_file(path, ec)) {
    Error(where, "missing file \"" + file + "\"");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  if (!in) {
    Error(where, "cannot read file \"" + file + "\"");
    return false;
  }
  out = s.str();
  return true;
}

// Inline "code" wins over a file key. Without either, default_file is read when one is given;
// otherwise the code is empty. Each text found is queued in code_ with its source, so CheckCode
// can compile it and name that source in its errors.
std::string ProjectReader::Code(const Json& obj, const std::string& where, const char* file_key,
                                const std::string& default_file) {
  if (Has(obj, "code")) {
    std::string text = Text(obj, "code", "", where);
    code_.push_back({where + ".code", text, false});
    return text;
  }
  std::string file;
  if (Has(obj, file_key)) {
    if (!obj[file_key].is_string()) {
      Error(where + "." + file_key, "expected a file name");
      return {};
    }
    file = obj[file_key].get<std::string>();
  } else if (!default_file.empty()) {
    file = default_file;
  } else {
    return {};
  }
  std::string text;
  if (!ReadText(file, text, where + "." + file_key)) return {};
  // File text is converted to CR LF, as the game stores it.
  text = CodeFromFile(text);
  // For file code, where is the file name, which CheckCode joins to the folder path.
  code_.push_back({file, text, true});
  return text;
}

// Tried in order: a 32-bit integer is taken as the index itself, and null gives -1. For objects,
// "self" is -1 and "other" is -2. Otherwise the name is looked up among the collected names of
// that kind, where empty slots never match. An out-of-range integer then fails as not being a
// name.
bool ProjectReader::RefValue(RefKind kind, const Json& ref, std::int32_t& out,
                             std::string& message) const {
  if (ref.is_number_integer()) {
    const auto n = ref.get<std::int64_t>();
    if (n >= INT32_MIN && n <= INT32_MAX) {
      out = static_cast<std::int32_t>(n);
      return true;
    }
  }
  if (ref.is_null()) {
    out = -1;
    return true;
  }
  std::string name;
  if (!TextFromJson(ref, name)) {
    message = std::string("expected the name of a ") + kRefKindWord[kind];
    return false;
  }
  if (kind == kRefObject && (name == "self" || name == "other")) {
    out = name == "self" ? -1 : -2;
    return true;
  }
  const auto& names = names_[kind];
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!names[i].empty() && names[i] == name) {
      out = static_cast<std::int32_t>(i);
      return true;
    }
  message = std::string("unknown ") + kRefKindWord[kind] + " \"" + name + "\"";
  return false;
}

// RefValue sets out only on success, so a failed reference is reported and returns def.
std::int32_t ProjectReader::Ref(RefKind kind, const Json& obj, const char* key, std::int32_t def,
                                const std::string& where) {
  if (!Has(obj, key)) return def;
  std::int32_t out = def;
  std::string message;
  if (!RefValue(kind, obj[key], out, message)) Error(where + "." + key, message);
  return out;
}

// Scripts may be listed as bare name strings. Any other non-object has no name and gives "", as
// does an object whose name is missing or bad, after that error is reported.
std::string ProjectReader::NameOf(const Json& item, RefKind kind, const std::string& where) {
  if (item.is_string() && kind == kRefScript) return item.get<std::string>();
  if (!item.is_object()) return {};
  std::string name;
  if (!Has(item, "name") || !TextFromJson(item["name"], name) || name.empty())
    Error(where + ".name", std::string("every ") + kRefKindWord[kind] + " needs a name");
  return name;
}

// Runs before any section is read, so a reference may name a resource listed later. One entry is
// pushed per list item, empty or not, so names_[kind][i] lines up with list position i.
void ProjectReader::CollectNames() {
  for (int kind = 0; kind < kRefKinds; ++kind) {
    const char* key = kRefListKey[kind];
    if (!Has(manifest_, key)) continue;
    const Json& list = manifest_[key];
    if (!list.is_array()) {
      Error(key, "expected a list ([...])");
      continue;
    }
    std::set<std::string> seen;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
      std::string name = NameOf(list[i], static_cast<RefKind>(kind), where);
      // A duplicate is reported but still pushed, which keeps positions aligned.
      if (!name.empty() && !seen.insert(name).second)
        Error(where + ".name",
              std::string("a second ") + kRefKindWord[kind] + " named \"" + name + "\"");
      names_[kind].push_back(name);
    }
  }
}

void ProjectReader::ReadGame() {
  CheckKeys(manifest_,
            {"game_id",
             "debug",
             "guid",
             "d3dx",
             "settings",
             "constants",
             "sprites",
             "backgrounds",
             "scripts",
             "time_lines",
             "objects",
             "rooms",
             "room_order",
             "sounds",
             "paths",
             "fonts",
             "extension_packages",
             "included_files",
             "game_information",
             "library_init_code",
             "last_instance_id",
             "last_tile_id"},
            "(top)");
  // A stable identifier from the folder's name unless one is given.
  std::uint32_t hash = 2166136261u;
  // This is 32-bit FNV-1a over the folder's own name, after making the path absolute and normal,
  // so "." and the folder's name give the same id. The top bit is cleared to keep the id a
  // non-negative int32.
  for (char c : fs::absolute(dir_).lexically_normal().filename().string())
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  game_.game_id = Int(manifest_, "game_id", static_cast<std::int32_t>(hash & 0x7FFFFFFF), "(top)");
  game_.debug = Bool(manifest_, "debug", false, "(top)");
  if (Has(manifest_, "guid")) {
    const std::string hex = Text(manifest_, "guid", "", "(top)");
    std::string bytes;
    // TextFromJson's hex form does the decoding, so 32 digits give the 16 bytes that are copied.
    if (hex.size() != 32 || !TextFromJson(Json{{"hex", hex}}, bytes))
      Error("guid", "expected 32 hexadecimal digits");
    else
      std::copy(bytes.begin(), bytes.end(), game_.game_guid.begin());
  }
  if (Has(manifest_, "d3dx")) {
    const Json& d = manifest_["d3dx"];
    if (IsObject(d, "d3dx")) {
      CheckKeys(d, {"name", "file"}, "d3dx");
      game_.d3dx_name = Text(d, "name", game_.d3dx_name, "d3dx");
      if (Has(d, "file")) {
        std::string bytes;
        if (ReadText(Text(d, "file", "", "d3dx"), bytes, "d3dx.file"))
          game_.d3dx_bytes.assign(bytes.begin(), bytes.end());
      }
    }
  }
  if (Has(manifest_, "constants")) {
    const Json& c = manifest_["constants"];
    if (c.is_object()) {
      for (const auto& item : c.items()) {
        std::string value;
        // A number keeps its JSON text, so 3 becomes "3".
        if (item.value().is_number())
          value = item.value().dump();
        else if (!TextFromJson(item.value(), value))
          Error("constants." + item.key(), "expected a value text");
        // After a bad value, the constant is still added, with the value left empty.
        game_.settings.constants.emplace_back(item.key(), value);
      }
    } else if (c.is_array()) {
      // [name, value] pairs, for names that occur twice.
      for (std::size_t i = 0; i < c.size(); ++i) {
        std::string name, value;
        if (!c[i].is_array() || c[i].size() != 2 || !TextFromJson(c[i][0], name) ||
            !TextFromJson(c[i][1], value))
          Error("constants[" + std::to_string(i) + "]", "expected [name, value]");
        else
          game_.settings.constants.emplace_back(name, value);
      }
    } else {
      Error("constants", "expected {\"name\": \"value\", ...}");
    }
  }
  if (Has(manifest_, "library_init_code")) {
    const Json& l = manifest_["library_init_code"];
    // A bad item is reported and still added, as an empty text; a non-list skips the loop and is
    // reported once below.
    for (std::size_t i = 0; l.is_array() && i < l.size(); ++i) {
      std::string text;
      if (!TextFromJson(l[i], text))
        Error("library_init_code[" + std::to_string(i) + "]", "expected a text");
      game_.library_init_code.push_back(text);
    }
    if (!l.is_array()) Error("library_init_code", "expected a list of texts");
  }
}

// Null or missing gives no picture. A .bmp file, in any letter case, is stored byte for byte; any
// other format is decoded by the platform and encoded as a 32-bit BMP.
RBitmapBytes ProjectReader::Picture(const Json& obj, const char* key, const std::string& where) {
  if (!Has(obj, key) || obj[key].is_null()) return std::nullopt;
  const std::string file = Text(obj, key, "", where);
  const std::string field = where + "." + key;
  std::error_code ec;
  if (!fs::is_regular_file(PathOf(file), ec)) {
    Error(field, "missing file \"" + file + "\"");
    return std::nullopt;
  }
  std::string ext = fs::path(file).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (ext == ".bmp") {
    // Stored as it is.
    std::string bytes;
    ReadText(file, bytes, field);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }
  RPicture picture;
  if (!PlatformLoadPicture(PathOf(file), picture)) {
    Error(field, "\"" + file + "\" is not a picture that can be read");
    return std::nullopt;
  }
  return EncodeBmp32(picture.width, picture.height, picture.pixels.data());
}

void ProjectReader::ReadSettings() {
  if (!Has(manifest_, "settings")) return;
  const Json& s = manifest_["settings"];
  if (!IsObject(s, "settings")) return;
  // Each setting's current value serves as its default, so a missing key leaves the setting
  // unchanged.
  RGameSettings& g = game_.settings;
  const std::string w = "settings";
  CheckKeys(s,
            {"start_fullscreen",
             "interpolate",
             "no_border",
             "show_cursor",
             "scaling",
             "sizeable",
             "stay_on_top",
             "window_color",
             "set_resolution",
             "color_depth",
             "resolution",
             "frequency",
             "no_buttons",
             "vsync",
             "key_f4",
             "key_f1",
             "key_esc",
             "key_f5_f6",
             "key_f9",
             "close_as_esc",
             "priority",
             "freeze_inactive",
             "show_progress_bar",
             "bar_back_image",
             "bar_front_image",
             "loading_image",
             "loading_transparent",
             "loading_alpha",
             "scale_progress_bar",
             "show_errors",
             "log_errors",
             "abort_on_errors",
             "uninitialised_zero"},
            w);
// #f turns the field name into its JSON key, so each field and its key must have the same
// spelling.
#define SETTING_BOOL(f) g.f = Bool(s, #f, g.f, w)
#define SETTING_INT(f) g.f = Int(s, #f, g.f, w)
  SETTING_BOOL(start_fullscreen);
  SETTING_BOOL(interpolate);
  SETTING_BOOL(no_border);
  SETTING_BOOL(show_cursor);
  SETTING_INT(scaling);
  SETTING_BOOL(sizeable);
  SETTING_BOOL(stay_on_top);
  g.window_color = Color(s, "window_color", g.window_color, w);
  SETTING_BOOL(set_resolution);
  SETTING_INT(color_depth);
  SETTING_INT(resolution);
  SETTING_INT(frequency);
  SETTING_BOOL(no_buttons);
  SETTING_BOOL(vsync);
  SETTING_BOOL(key_f4);
  SETTING_BOOL(key_f1);
  SETTING_BOOL(key_esc);
  SETTING_BOOL(key_f5_f6);
  SETTING_BOOL(key_f9);
  SETTING_BOOL(close_as_esc);
  SETTING_INT(priority);
  SETTING_BOOL(freeze_inactive);
  SETTING_BOOL(show_progress_bar);
  g.bar_back_image = Picture(s, "bar_back_image", w);
  g.bar_front_image = Picture(s, "bar_front_image", w);
  g.loading_image = Picture(s, "loading_image", w);
  SETTING_BOOL(loading_transparent);
  SETTING_INT(loading_alpha);
  SETTING_BOOL(scale_progress_bar);
  SETTING_BOOL(show_errors);
  SETTING_BOOL(log_errors);
  SETTING_BOOL(abort_on_errors);
  SETTING_BOOL(uninitialised_zero);
#undef SETTING_BOOL
#undef SETTING_INT
}

// Sounds: a file of any type (its bytes travel whole), the kind by word,
// effects as flags, volume, pan and preload.
void ProjectReader::ReadSounds() {
  // Each list item gives exactly one sound record or empty slot, so record order follows list
  // positions.
  if (!Has(manifest_, "sounds")) return;
  const Json& list = manifest_["sounds"];
  if (!list.is_array()) {
    Error("sounds", "expected a list ([...])");
    return;
  }
  static const char* const kKinds[] = {"normal", "music", "3d", "multimedia"};
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& j = list[i];
    const std::string where = "sounds[" + std::to_string(i) + "]";
    // A null item becomes an empty slot silently; any other non-object is also reported by
    // IsObject.
    if (j.is_null() || !IsObject(j, where)) {
      game_.AddEmptySlot(GameSection::Sounds);
      continue;
    }
    CheckKeys(j, {"name", "file", "kind", "effects", "volume", "pan", "preload"}, where);
    const std::string& name = names_[kRefSound][i];
    PackSound sound;
    const std::string kind = Text(j, "kind", "normal", where);
    // -1 marks no match; an unknown word is reported and falls back to normal (0).
    sound.kind = -1;
    for (int k = 0; k < 4; ++k)
      if (kind == kKinds[k]) sound.kind = k;
    if (sound.kind < 0) {
      Error(where + ".kind", "\"" + kind + "\" is not one of normal, music, 3d, multimedia");
      sound.kind = 0;
    }
    // Without a file key, the path is sounds/ plus SafeFileName of the name plus .wav.
    const std::string file = Text(j, "file", "sounds/" + SafeFileName(name) + ".wav", where);
    std::error_code ec;
    std::ifstream in(PathOf(file), std::ios::binary);
    // A missing file leaves data empty, and the record is still added.
    if (!fs::is_regular_file(PathOf(file), ec) || !in) {
      Error(where + ".file", "missing file \"" + file + "\"");
    } else {
      sound.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // file_type is the extension with its dot, such as ".ogg"; it is taken from the name even when
    // the file is missing.
    sound.file_type = fs::path(file).extension().string();
    sound.file_name = fs::path(file).filename().string();
    sound.effects = Int(j, "effects", 0, where);
    if (Has(j, "volume")) {
      if (j["volume"].is_number())
        sound.volume = j["volume"].get<double>();
      else
        Error(where + ".volume", "expected a number");
    }
    if (Has(j, "pan")) {
      if (j["pan"].is_number())
        sound.pan = j["pan"].get<double>();
      else
        Error(where + ".pan", "expected a number");
    }
    sound.preload = Bool(j, "preload", true, where);
    AddSound(game_, name, sound);
  }
}

// One sprite record or empty slot per item, as for sounds.
void ProjectReader::ReadSprites() {
  if (!Has(manifest_, "sprites") || !manifest_["sprites"].is_array()) return;
  const Json& list = manifest_["sprites"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& s = list[i];
    const std::string where = "sprites[" + std::to_string(i) + "]";
    if (s.is_null() || !IsObject(s, where)) {
      game_.AddEmptySlot(GameSection::Sprites);
      continue;
    }
    CheckKeys(s,
              {"name", "image", "frames", "origin", "bbox_mode", "bbox", "transparent", "smooth",
               "preload", "precise", "width", "height"},
              where);
    const std::string& name = names_[kRefSprite][i];
    CSprite sprite;
    const bool transparent = Bool(s, "transparent", true, where);
    const bool smooth = Bool(s, "smooth", false, where);
    const bool preload = Bool(s, "preload", true, where);
    const bool precise = Bool(s, "precise", true, where);
    std::int32_t xorigin = 0, yorigin = 0;
    if (Has(s, "origin")) {
      const Json& o = s["origin"];
      if (o.is_array() && o.size() == 2 && o[0].is_number_integer() && o[1].is_number_integer()) {
        xorigin = o[0].get<std::int32_t>();
        yorigin = o[1].get<std::int32_t>();
      } else {
        Error(where + ".origin", "expected [x, y]");
      }
    }
    // Only an explicit null image means no image; a missing key falls back to the default file
    // under sprites/.
    const bool no_image = Has(s, "image") && s["image"].is_null();
    if (no_image) {
      // A sprite without images keeps its size only.
      sprite.width = Int(s, "width", 1, where);
      sprite.height = Int(s, "height", 1, where);
      sprite.transparent = transparent;
      sprite.smooth = smooth;
      sprite.preload = preload;
      sprite.precise = precise;
      sprite.xorigin = xorigin;
      sprite.yorigin = yorigin;
    } else {
      const std::string file = Text(s, "image", "sprites/" + SafeFileName(name) + ".png", where);
      std::error_code ec;
      const std::string path = PathOf(file);
      RPicture picture;
      if (!fs::is_regular_file(path, ec)) {
        Error(where + ".image", "missing file \"" + file + "\"");
      } else if (!PlatformLoadPicture(path, picture)) {
        Error(where + ".image", "\"" + file + "\" is not a picture that can be read");
      } else {
        // A frame count below 1 becomes 1, and the picture needs at least one pixel of width per
        // frame: 2 pixels with 3 frames is an error.
        const std::int32_t frames = std::max(1, Int(s, "frames", 1, where));
        if (picture.width / frames < 1)
          Error(where + ".frames",
                "the picture is narrower than " + std::to_string(frames) + " frames");
        // A picture with an alpha channel is taken as it is; one without
        // gets the colour key of its bottom-left pixel when transparent.
        else if (!sprite.LoadFromFile(path, frames, picture.has_alpha, xorigin, yorigin,
                                      transparent, smooth, preload, precise))
          Error(where + ".image", "\"" + file + "\" is not a picture that can be read");
      }
    }
    // "automatic", "full" and "manual" give modes 0, 1 and 2, and an integer is taken as given.
    // Any negative result is reported and still stored.
    if (Has(s, "bbox_mode")) {
      const Json& m = s["bbox_mode"];
      std::int32_t mode = -1;
      if (m == "automatic")
        mode = 0;
      else if (m == "full")
        mode = 1;
      else if (m == "manual")
        mode = 2;
      else if (m.is_number_integer())
        mode = m.get<std::int32_t>();
      if (mode < 0) Error(where + ".bbox_mode", "expected \"automatic\", \"full\" or \"manual\"");
      sprite.bbox_mode = mode;
    }
    // An explicit bbox wins. Otherwise, manual mode spans the whole sprite (32×16 gives 0, 0, 31,
    // 15), and any other mode calls ComputeBox.
    if (Has(s, "bbox")) {
      const Json& b = s["bbox"];
      if (b.is_array() && b.size() == 4 &&
          std::all_of(b.begin(), b.end(), [](const Json& v) { return v.is_number_integer(); })) {
        sprite.bbox_left = b[0].get<std::int32_t>();
        sprite.bbox_top = b[1].get<std::int32_t>();
        sprite.bbox_right = b[2].get<std::int32_t>();
        sprite.bbox_bottom = b[3].get<std::int32_t>();
      } else {
        Error(where + ".bbox", "expected [left, top, right, bottom]");
      }
    } else if (sprite.bbox_mode == 2) {
      sprite.bbox_left = sprite.bbox_top = 0;
      sprite.bbox_right = sprite.width - 1;
      sprite.bbox_bottom = sprite.height - 1;
    } else {
      sprite.ComputeBox();
    }
    // The record is added even after image errors, which keeps positions aligned.
    PackSprite(game_, name, sprite);
  }
}

// background_sizes_ gets one entry per item, (0, 0) for empty slots, so it is indexed like the
// backgrounds list.
void ProjectReader::ReadBackgrounds() {
  if (!Has(manifest_, "backgrounds") || !manifest_["backgrounds"].is_array()) return;
  const Json& list = manifest_["backgrounds"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& b = list[i];
    const std::string where = "backgrounds[" + std::to_string(i) + "]";
    if (b.is_null() || !IsObject(b, where)) {
      game_.AddEmptySlot(GameSection::Backgrounds);
      background_sizes_.emplace_back(0, 0);
      continue;
    }
    CheckKeys(b, {"name", "image", "transparent", "smooth", "preload", "width", "height"}, where);
    const std::string& name = names_[kRefBackground][i];
    PackBackground back;
    back.transparent = Bool(b, "transparent", false, where);
    back.smooth = Bool(b, "smooth", false, where);
    back.preload = Bool(b, "preload", false, where);
    if (!(Has(b, "image") && b["image"].is_null())) {
      const std::string file =
          Text(b, "image", "backgrounds/" + SafeFileName(name) + ".png", where);
      std::error_code ec;
      RPicture picture;
      if (!fs::is_regular_file(PathOf(file), ec)) {
        Error(where + ".image", "missing file \"" + file + "\"");
      } else if (!PlatformLoadPicture(PathOf(file), picture)) {
        Error(where + ".image", "\"" + file + "\" is not a picture that can be read");
      } else {
        // The bitmap gets the alpha, smooth and transparent flags. Its pixels are copied as width
        // × height × 4 bytes, so 64×32 gives 8192.
        const CBitmap32 image =
            CBitmap32::FromPicture(picture, picture.has_alpha, back.smooth, back.transparent);
        back.has_image = true;
        back.image_width = image.Width();
        back.image_height = image.Height();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.Pixels());
        back.pixels.assign(bytes, bytes + std::size_t(image.Width()) * image.Height() * 4);
      }
    }
    // Width and height default to the loaded image's size and may be set apart from it.
    back.width = Int(b, "width", back.image_width, where);
    back.height = Int(b, "height", back.image_height, where);
    background_sizes_.emplace_back(back.width, back.height);
    AddBackground(game_, name, back);
  }
}

// A font names a typeface, size, style and range; its sheet is rendered here
// with the runner's own engine, so a packed game needs no fonts installed.
void ProjectReader::ReadFonts() {
  if (!Has(manifest_, "fonts")) return;
  const Json& list = manifest_["fonts"];
  if (!list.is_array()) {
    Error("fonts", "expected a list ([...])");
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& f = list[i];
    const std::string where = "fonts[" + std::to_string(i) + "]";
    if (f.is_null() || !IsObject(f, where)) {
      game_.AddEmptySlot(GameSection::Fonts);
      continue;
    }
    CheckKeys(f, {"name", "font", "size", "bold", "italic", "first", "last"}, where);
    // A missing name defaults to "font" plus the index, such as "font2" for index 2; an explicit
    // empty name is an error.
    const std::string name = Text(f, "name", "font" + std::to_string(i), where);
    if (name.empty()) Error(where + ".name", "a font needs a name");
    CFont font;
    // The order in which these arguments are evaluated is unspecified, which affects only the
    // order of any reported errors.
    font.CreateFromFont(Text(f, "font", "Arial", where), Int(f, "size", 12, where),
                        Bool(f, "bold", false, where), Bool(f, "italic", false, where),
                        Int(f, "first", 32, where), Int(f, "last", 127, where));
    AddFont(game_, name, font);
  }
}

void ProjectReader::ReadScripts() {
  if (!Has(manifest_, "scripts") || !manifest_["scripts"].is_array()) return;
  const Json& list = manifest_["scripts"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& s = list[i];
    const std::string where = "scripts[" + std::to_string(i) + "]";
    const std::string& name = names_[kRefScript][i];
    // An empty name comes from a null item, from a non-object that is not a string, or from an
    // object whose name was missing or bad; each gives an empty slot.
    if (s.is_null() || name.empty()) {
      game_.AddEmptySlot(GameSection::Scripts);
      continue;
    }
    CheckKeys(s, {"name", "file", "code"}, where);
    // A bare-string item is read as an empty object, so its code comes from scripts/ plus
    // SafeFileName of the name plus .gml.
    const std::string text = Code(s.is_object() ? s : Json::object(), where, "file",
                                  "scripts/" + SafeFileName(name) + ".gml");
    AddScript(game_, name, text);
  }
}

namespace {

std::string Lines(std::string text) {
  // The compiler ends lines with CR; the terminal wants LF.
  for (char& c : text)
    if (c == '\r') c = '\n';
  return text;
}

// Constant problems come through a plain function pointer.
std::string g_constant_message;

}  // namespace

namespace {
// The project's extension functions while its code is checked.
const std::vector<std::pair<std::string, std::int32_t>>* g_project_extension_functions = nullptr;
}  // namespace

// Sets up the compiler's global state, compiles every queued code piece, checks the recorded
// function calls, and then puts the state back. The extension seam is saved and restored, and the
// script store and game constants are cleared on the way out.
void ProjectReader::CheckCode() {
  // Script names must be known for calls to compile; the store is this
  // program's own and holds no code.
  CResourceStore<CScript>& scripts = Scripts();
  scripts.Clear();
  // Only named scripts get a slot, at their list index, which is the index ReadScripts gives them.
  for (std::size_t i = 0; i < names_[kRefScript].size(); ++i)
    if (!names_[kRefScript][i].empty())
      scripts.Set(static_cast<int>(i), names_[kRefScript][i], std::make_unique<CScript>());
  ResetGameConstants();
  for (const auto& [name, value] : game_.settings.constants) {
    // Cleared for each constant, so an earlier constant's text is never reported for this one.
    g_constant_message.clear();
    if (!DefineGameConstant(name, value, [](std::string_view text) { g_constant_message = text; }))
      Error("constants." + name, g_constant_message);
  }
  // The packages' functions are known to the compiler by name.
  g_project_extension_functions = &extension_functions_;
  const ExtensionFunctionSeam saved_seam = g_extension_functions;
  // The seam's lambdas capture nothing, so they reach the project's list through the global
  // pointer. An id is a position in extension_functions_, and the first match wins.
  g_extension_functions.find = [](std::string_view name) {
    for (std::size_t i = 0; i < g_project_extension_functions->size(); ++i)
      if ((*g_project_extension_functions)[i].first == name) return static_cast<int>(i);
    return -1;
  };
  g_extension_functions.argument_count = [](int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= g_project_extension_functions->size())
      return -100;
    return (*g_project_extension_functions)[static_cast<std::size_t>(id)].second;
  };
  for (const RCodePiece& piece : code_) {
    // The compile error state is cleared before and after each piece, so one piece's error never
    // carries into the next or past the check.
    ClearCompileError();
    CCode code(piece.text, false);
    if (!code.Compile())
      errors_.push_back((piece.from_file ? (dir_ / piece.where).string()
                                         : (dir_ / kManifestName).string() + ": " + piece.where) +
                        ": does not compile:\n" + Lines(CompileErrorMessage()));
    ClearCompileError();
  }
  // Recorded calls are checked only now, once script names and extension functions are known to
  // FindFunction.
  for (const auto& [where, name] : function_calls_) {
    int id = -1;
    if (!FindFunction(name, id)) Error(where, "unknown function or script \"" + name + "\"");
  }
  g_extension_functions = saved_seam;
  scripts.Clear();
  ResetGameConstants();
}

bool ProjectReader::Run() {
  // A missing manifest, a parse failure or a non-object top stops at once with one error. After
  // that, every section is read even when earlier ones fail, and success means no error was
  // recorded.
  const std::string manifest_path = PathOf(kManifestName);
  std::error_code ec;
  if (!fs::is_regular_file(manifest_path, ec)) {
    errors_.push_back((dir_ / kManifestName).string() + ": missing file");
    return false;
  }
  std::ifstream in(manifest_path, std::ios::binary);
  try {
    manifest_ = Json::parse(in);
  } catch (const Json::exception& e) {
    // Bad syntax, and also numbers the reader cannot hold (1e999).
    errors_.push_back((dir_ / kManifestName).string() + ": " + e.what());
    return false;
  }
  if (!manifest_.is_object()) {
    errors_.push_back((dir_ / kManifestName).string() + ": expected an object ({...}) at the top");
    return false;
  }
  // Sprites are made without a display: no textures.
  g_texture_seam = TextureSeam{};
  // CollectNames must come first so sections can refer to resources listed later; CheckCode must
  // come last, after all code has been queued.
  CollectNames();
  ReadGame();
  ReadSettings();
  ReadExtensionPackages();
  ReadSounds();
  ReadSprites();
  ReadBackgrounds();
  ReadPaths();
  ReadScripts();
  ReadFonts();
  ReadTimeLines();
  ReadObjects();
  ReadRooms();
  ReadRoomOrder();
  ReadIncludedFiles();
  ReadGameInformation();
  CheckCode();
  return errors_.empty();
}

void ChooseSeedAndFillers(GameWriter& game, std::optional<std::uint32_t> seed) {
  // A given seed starts the generator and also becomes game.seed, so the output can be reproduced.
  // Without one, a random device starts the generator and its first draw becomes the seed.
  std::mt19937 random(seed ? *seed : std::random_device{}());
  game.seed = seed ? *seed : random();
  auto fill = [&](std::vector<std::int32_t>& filler) {
    // Each filler is 1 to 8 random words. The length is drawn before the values, and filler_a
    // before filler_b, so reordering these steps changes the output for the same seed.
    filler.assign(1 + random() % 8, 0);
    for (std::int32_t& v : filler) v = static_cast<std::int32_t>(random());
  };
  fill(game.filler_a);
  fill(game.filler_b);
}

// Sets the writer's stub, seed and fillers, then reads the folder into it; returns true only when
// no error was recorded.
bool PackProject(const std::string& dir, const RPackOptions& options, GameWriter& game,
                 std::vector<std::string>& errors) {
  game.stub = kLauncherStub;
  ChooseSeedAndFillers(game, options.seed);
  ProjectReader reader(dir, game, errors);
  return reader.Run();
}
