/*
 * Turns a built game file back into a project folder that the packer can read. ReadGame walks the
 * file's sections in their fixed order into an RGameModel. It uses the data layer's readers and
 * converts their records into the Pack types; any failed check throws UnpackError through Expect.
 * ProjectWriter then writes each section as manifest JSON plus side files. It leaves out values
 * equal to the reader's defaults and gets every file name through FreshPath so none collide.
 * UnpackGame ties the two together and turns each exception into an error line.
 */
#include "pack/Project_Unpack.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "code/Code_Function.h"
#include "data/Action_Record.h"
#include "data/Background_Class.h"
#include "data/Extension_Package.h"
#include "data/Font_Class.h"
#include "data/Game_Sections.h"
#include "data/Included_File.h"
#include "data/Object_Class.h"
#include "data/Option_Main.h"
#include "data/Room_Class.h"
#include "data/Sprite_Class.h"
#include "data/Texture_Seam.h"
#include "data/TimeLine_Class.h"
#include "pack/Pack_Background.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Path.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Sound.h"
#include "pack/Pack_TimeLine.h"
#include "pack/Project_Json.h"
#include "platform/Platform_Image.h"
#include "platform/Platform_System.h"

namespace fs = std::filesystem;

namespace {

// Raised for a game this tool cannot take apart; the text says why.
struct UnpackError {
  // The reason shown to the user after the game file's name.
  std::string message;
};

// A resource slot: empty, or a name and the resource.
template <class T>
struct RSlot {
  // False for an empty slot, whose name and value stay default; the writers emit null for it.
  bool present = false;
  std::string name;
  T value{};
};

struct RScriptText {
  std::string text;
};

// Everything the game file holds, in the writers' terms.
struct RGameModel {
  bool debug = false;
  RGameSettings settings;
  std::string d3dx_name;
  // The d3dx name and bytes are written to the project only when they differ from a fresh
  // GameWriter's.
  std::vector<std::uint8_t> d3dx_bytes;
  std::int32_t game_id = 0;
  std::array<std::uint8_t, 16> guid{};
  std::vector<RSlot<PackSound>> sounds;
  std::vector<RSlot<std::shared_ptr<CSprite>>> sprites;
  std::vector<RSlot<PackBackground>> backgrounds;
  std::vector<RSlot<PackPath>> paths;
  std::vector<RSlot<RScriptText>> scripts;
  std::vector<RSlot<std::shared_ptr<CFont>>> fonts;
  std::vector<RSlot<PackTimeLine>> time_lines;
  std::vector<RSlot<PackObject>> objects;
  std::vector<RSlot<PackRoom>> rooms;
  // Run writes these only when they differ from the highest ids found in the rooms.
  std::int32_t last_instance_id = 0, last_tile_id = 0;
  RGameInformationRecord information;
  std::vector<std::string> library_init_code;
  std::vector<std::int32_t> room_order;
  // Extension packages with each file's contents, and included files.
  std::vector<std::pair<std::shared_ptr<CExtensionPackage>, std::vector<std::vector<std::uint8_t>>>>
      packages;
  std::vector<std::shared_ptr<CDataFile>> included;
};

// Throws UnpackError carrying what when ok is false. UnpackGame catches it, so any failed check
// ends the whole unpack.
void Expect(bool ok, const std::string& what) {
  if (!ok) throw UnpackError{what};
}

// Each section starts with a version number that must equal SectionVersion for that section.
void Section(CStream& s, GameSection section, const char* what) {
  Expect(s.ReadInt() == SectionVersion(section),
         std::string("the ") + what + " section has a wrong version");
}

// The common resource list; read(slot stream) fills one present slot.
template <class T, class Read>
void ReadList(CStream& s, GameSection section, const char* what, std::vector<RSlot<T>>& out,
              Read read) {
  Section(s, section, what);
  const std::int32_t count = s.ReadCount(4);
  out.resize(static_cast<std::size_t>(count));
  for (RSlot<T>& slot : out) {
    // A false flag leaves the slot empty. A true one is followed by the name and then the record
    // that read parses.
    if (!s.ReadBool()) continue;
    slot.present = true;
    slot.name = s.ReadString();
    read(s, slot.value);
  }
}

// Sections whose records cannot be read yet: only empty slots pass.
// The shared readers of the data layer read each record; these turn what
// they read into the writers' terms.

PackAction ToPackAction(const CAction& a) {
  // Copies field by field. Argument kinds and texts are cut to their stored counts, so only those
  // reach the project.
  PackAction p;
  p.library_id = a.library_id;
  p.action_id = a.action_id;
  p.kind = a.kind;
  p.may_be_relative = a.may_be_relative;
  p.is_question = a.is_question;
  p.may_apply_to = a.may_apply_to;
  p.execution_kind = a.execution_kind;
  p.function_name = a.function_name;
  p.code = a.code_text;
  p.argument_count = a.argument_count;
  p.argument_kinds.assign(a.argument_kinds.begin(), a.argument_kinds.begin() + a.stored_kind_count);
  p.applies_to = a.applies_to;
  p.relative = a.relative;
  p.argument_texts.assign(a.argument_texts.begin(), a.argument_texts.begin() + a.stored_text_count);
  p.is_not = a.is_not;
  return p;
}

void ReadPath(CStream& s, PackPath& p) {
  p.version = s.ReadInt();
  // Any other path version stops the unpack.
  Expect(p.version == 530, "a path has a wrong version");
  p.kind = s.ReadInt();
  p.closed = s.ReadBool();
  p.precision = s.ReadInt();
  const std::int32_t count = s.ReadCount(24);
  // Each point is stored as three doubles: x, y and speed.
  for (std::int32_t i = 0; i < count; ++i) {
    PackPathPoint q;
    q.x = s.ReadDouble();
    q.y = s.ReadDouble();
    q.speed = s.ReadDouble();
    p.points.push_back(q);
  }
}

std::vector<PackAction> ToPackActions(const CEvent& event) {
  std::vector<PackAction> actions;
  for (const CAction& a : event.actions) actions.push_back(ToPackAction(a));
  return actions;
}

void ReadObject(CStream& s, PackObject& o) {
  RObjectRecord record;
  Expect(ReadObjectRecord(s, record), "an object is damaged");
  o.version = record.version;
  const RObjectProperties& p = record.properties;
  o.sprite_index = p.sprite_index;
  o.solid = p.solid;
  o.visible = p.visible;
  o.depth = p.depth;
  o.persistent = p.persistent;
  o.parent_index = p.parent_index;
  o.mask_index = p.mask_index;
  // The old version stores no last type; the writer then ignores it.
  o.last_type = record.version == kObjectVersion ? record.last_event_type : 10;
  for (const RStoredEvent& e : record.events)
    o.events.push_back(PackObjectEvent{e.type, e.number, ToPackActions(e.event)});
}

void ReadTimeLine(CStream& s, PackTimeLine& t) {
  CTimeLine timeline;
  Expect(timeline.ReadFrom(s), "a time line is damaged");
  for (const CTimeLine::RMoment& m : timeline.moments)
    t.moments.push_back(PackMoment{m.step, ToPackActions(*m.event)});
}

// ReadRoomRecord fills the PackRoom directly, so no conversion is needed.
void ReadRoom(CStream& s, PackRoom& r) { Expect(ReadRoomRecord(s, r), "a room is damaged"); }

void ReadBackground(CStream& s, PackBackground& b) {
  CBackground background;
  Expect(background.ReadFrom(s), "a background is damaged");
  b.width = background.width;
  b.height = background.height;
  b.transparent = background.transparent;
  b.smooth = background.smooth;
  b.preload = background.preload;
  const CBitmap32* image = background.image.get();
  // With no image, or an empty one, has_image is not set and the writer records the image as null.
  if (!image || image->Width() <= 0 || image->Height() <= 0) return;
  b.has_image = true;
  b.image_width = image->Width();
  b.image_height = image->Height();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(image->Pixels());
  // Four bytes per pixel: a 10 by 5 image copies 200 bytes.
  b.pixels.assign(bytes, bytes + std::size_t(image->Width()) * image->Height() * 4);
}

RGameModel ReadGame(std::vector<std::uint8_t> bytes) {
  RGameModel g;
  // Checked before seeking, because the game data begins at kGameDataOffset.
  Expect(bytes.size() >= kGameDataOffset, "not a game file (too short)");
  CStream file(std::move(bytes));
  file.Seek(kGameDataOffset);
  Expect(file.ReadInt() == kGameMagic, "not a game file");
  Expect(file.ReadInt() == kContainerVersion, "the game file has a wrong version");
  g.debug = file.ReadBool();
  // ReadSettings fills the global g_settings, which is then copied into the model.
  Expect(ReadSettings(file), "the settings have a wrong version");
  g.settings = g_settings;
  g.d3dx_name = file.ReadString();
  g.d3dx_bytes = file.ReadCompressedBlock().Bytes();
  // Everything after the d3dx block sits in this second compressed block.
  CStream s = file.ReadCompressedBlock();

  // a and b count 4-byte words that sit before and after the seed.
  const std::int32_t a = s.ReadInt(), b = s.ReadInt();
  Expect(a >= 0 && b >= 0, "the main block is damaged");
  // Example: with a 3, the two counts and three words span 20 bytes, so the seek lands at 20 and
  // the seed is read there. Each check runs before its seek, so a damaged count fails here instead
  // of seeking past the end.
  Expect(static_cast<std::uint64_t>(a) * 4 <= s.Remaining(), "the main block is damaged");
  s.Seek(8 + std::size_t(a) * 4);
  const auto seed = static_cast<std::uint32_t>(s.ReadInt());
  Expect(static_cast<std::uint64_t>(b) * 4 <= s.Remaining(), "the main block is damaged");
  s.Seek(s.Position() + std::size_t(b) * 4);
  // The rest of the block is unscrambled with that seed, starting one past the current position,
  // before any section is read.
  Unscramble(s, seed, static_cast<std::int64_t>(s.Position()) + 1, 0);
  s.ReadInt();  // reserved
  g.game_id = s.ReadInt();
  s.ReadBytes(g.guid.data(), g.guid.size());

  Section(s, GameSection::ExtensionPackages, "extension packages");
  const std::int32_t packages = s.ReadCount(4);
  for (std::int32_t i = 0; i < packages; ++i) {
    auto package = std::make_shared<CExtensionPackage>();
    std::vector<std::vector<std::uint8_t>> contents;
    Expect(package->ReadRecord(s, contents), "an extension package is damaged");
    g.packages.emplace_back(package, std::move(contents));
  }
  // These calls must follow the sections' order in the file; each reader lambda throws on a bad
  // record.
  ReadList(s, GameSection::Sounds, "sounds", g.sounds, [](CStream& in, PackSound& out) {
    Expect(ReadPackSound(in, out), "a sound has a wrong version");
  });
  ReadList(s, GameSection::Sprites, "sprites", g.sprites,
           [](CStream& in, std::shared_ptr<CSprite>& out) {
             out = std::make_shared<CSprite>();
             Expect(out->ReadFrom(in), "a sprite is damaged");
           });
  ReadList(s, GameSection::Backgrounds, "backgrounds", g.backgrounds, ReadBackground);
  ReadList(s, GameSection::Paths, "paths", g.paths, ReadPath);
  ReadList(s, GameSection::Scripts, "scripts", g.scripts, [](CStream& in, RScriptText& out) {
    CScript script;
    Expect(script.Read(in), "a script has a wrong version");
    out.text = script.SourceText();
  });
  ReadList(s, GameSection::Fonts, "fonts", g.fonts, [](CStream& in, std::shared_ptr<CFont>& out) {
    out = std::make_shared<CFont>();
    Expect(out->ReadFrom(in), "a font is damaged");
  });
  ReadList(s, GameSection::TimeLines, "time lines", g.time_lines, ReadTimeLine);
  ReadList(s, GameSection::Objects, "objects", g.objects, ReadObject);
  ReadList(s, GameSection::Rooms, "rooms", g.rooms, ReadRoom);
  // The last ids follow the rooms directly, without a section version of their own.
  g.last_instance_id = s.ReadInt();
  g.last_tile_id = s.ReadInt();
  Section(s, GameSection::IncludedFiles, "included files");
  const std::int32_t included = s.ReadCount(4);
  for (std::int32_t i = 0; i < included; ++i) {
    auto file = std::make_shared<CDataFile>();
    Expect(file->Read(s), "an included file is damaged");
    g.included.push_back(file);
  }
  Expect(LoadGameInformationRecord(s, g.information), "the game information has a wrong version");
  Section(s, GameSection::LibraryInitCode, "library initialisation code");
  const std::int32_t inits = s.ReadCount(4);
  for (std::int32_t i = 0; i < inits; ++i) g.library_init_code.push_back(s.ReadString());
  Section(s, GameSection::RoomOrder, "room order");
  const std::int32_t rooms = s.ReadCount(4);
  // Room order entries are kept as raw indices, unchecked against the rooms.
  for (std::int32_t i = 0; i < rooms; ++i) g.room_order.push_back(s.ReadInt());
  return g;
}

// Writes the model as a project.
class ProjectWriter {
 public:
  // Holds a reference to the model, which must outlive the writer.
  ProjectWriter(const RGameModel& game, const fs::path& dir) : g_(game), dir_(dir) {}
  void Run();

 private:
  // A fresh file name in a folder: the safe form of the name, numbered when
  // taken (letter case ignored, for file systems that ignore it).
  std::string FreshPath(const std::string& folder, const std::string& name, const std::string& ext);
  void Write(const std::string& path, const void* data, std::size_t n);
  void WriteText(const std::string& path, const std::string& text) {
    Write(path, text.data(), text.size());
  }
  template <class T>
  Json Ref(const std::vector<RSlot<T>>& list, std::int32_t index) const;
  Json ObjectRef(std::int32_t index) const;
  Json Actions(const std::vector<PackAction>& actions, const std::string& folder,
               const std::string& stem, Json& holder);

  Json Settings();
  Json Sounds();
  Json Sprites();
  Json Backgrounds();
  Json Fonts();
  Json Scripts();
  Json TimeLines();
  Json Paths();
  Json Objects();
  Json Rooms();
  Json Information();
  Json ExtensionPackages();
  Json IncludedFiles();

  const RGameModel& g_;
  fs::path dir_;
  // Lower-cased paths already handed out. They are shared by all sections, so no two files or
  // folders get the same name.
  std::set<std::string> taken_;
};

// Tries the plain name and then adds _2, _3 and so on until the lower-cased path is new. Example:
// for two sprites whose names give "player" and "Player", the second becomes sprites/Player_2.png.
std::string ProjectWriter::FreshPath(const std::string& folder, const std::string& name,
                                     const std::string& ext) {
  const std::string base = SafeFileName(name);
  for (int n = 1;; ++n) {
    std::string candidate = folder + "/" + base + (n > 1 ? "_" + std::to_string(n) : "") + ext;
    std::string key = candidate;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (taken_.insert(key).second) return candidate;
  }
}

// Creates the parent folders and replaces any existing file; a failed write stops the unpack.
void ProjectWriter::Write(const std::string& path, const void* data, std::size_t n) {
  const fs::path full = dir_ / path;
  fs::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
  Expect(static_cast<bool>(out), "cannot write " + full.string());
}

// Gives a resource's name when that name leads back to this index, else the bare index.
template <class T>
Json ProjectWriter::Ref(const std::vector<RSlot<T>>& list, std::int32_t index) const {
  // Out-of-range indices and empty slots stay numeric, so the value is kept as stored.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size() || !list[index].present)
    return index;
  const std::string& name = list[index].name;
  // A name stands for the first resource that has it.
  for (std::int32_t i = 0; i < index; ++i)
    if (list[i].present && list[i].name == name) return index;
  // Empty names stay numeric, and so do "self" and "other", because ObjectRef uses those words for
  // -1 and -2.
  if (name.empty() || name == "self" || name == "other") return index;
  return TextToJson(name);
}

Json ProjectWriter::ObjectRef(std::int32_t index) const {
  if (index == -1) return "self";
  if (index == -2) return "other";
  return Ref(g_.objects, index);
}

// Converts actions to JSON in holder and moves code into .gml files named after stem. The result
// mirrors the forms that the packer's Actions accepts.
Json ProjectWriter::Actions(const std::vector<PackAction>& actions, const std::string& folder,
                            const std::string& stem, Json& holder) {
  std::vector<Json> list;
  for (const PackAction& a : actions) {
    Json j = ActionToJson(a, [this](std::int32_t i) { return ObjectRef(i); });
    std::string file_text;
    // Only actions whose JSON has "code" and whose text CodeToFile accepts get a file; the rest
    // keep their code inline.
    if (j.contains("code") && CodeToFile(a.argument_texts[0], file_text)) {
      // The code goes into a file of its own.
      const std::string path = FreshPath(folder, stem, ".gml");
      WriteText(path, file_text);
      // The new object holds "file" and every other key of the action except "code".
      Json moved = Json{{"file", path}};
      for (auto& item : j.items())
        if (item.key() != "code") moved[item.key()] = item.value();
      j = moved;
    }
    list.push_back(j);
  }
  // A single action that is only a file reference collapses to "file" on the holder, the short
  // form the packer reads as one code action.
  if (list.size() == 1 && list[0].size() == 1 && list[0].contains("file")) {
    holder["file"] = list[0]["file"];
  } else {
    holder["actions"] = Json::array();
    for (Json& j : list) holder["actions"].push_back(std::move(j));
  }
  return holder;
}

// Writes only the settings that differ from a default RGameSettings, so an unchanged game gives an
// empty object and Run leaves it out.
Json ProjectWriter::Settings() {
  const RGameSettings& s = g_.settings;
  const RGameSettings d;
  Json j = Json::object();
#define SETTING(f) \
  if (s.f != d.f) j[#f] = s.f
  SETTING(start_fullscreen);
  SETTING(interpolate);
  SETTING(no_border);
  SETTING(show_cursor);
  SETTING(scaling);
  SETTING(sizeable);
  SETTING(stay_on_top);
  SETTING(window_color);
  SETTING(set_resolution);
  SETTING(color_depth);
  SETTING(resolution);
  SETTING(frequency);
  SETTING(no_buttons);
  SETTING(vsync);
  SETTING(key_f4);
  SETTING(key_f1);
  SETTING(key_esc);
  SETTING(key_f5_f6);
  SETTING(key_f9);
  SETTING(close_as_esc);
  SETTING(priority);
  SETTING(freeze_inactive);
  SETTING(show_progress_bar);
  // Each picture that is present is written as a .bmp under settings/, and its path is stored
  // under its key.
  for (const auto& [key, picture] : {std::pair{"bar_back_image", &s.bar_back_image},
                                     std::pair{"bar_front_image", &s.bar_front_image},
                                     std::pair{"loading_image", &s.loading_image}}) {
    if (!*picture) continue;
    const std::string path = FreshPath("settings", key, ".bmp");
    Write(path, (*picture)->data(), (*picture)->size());
    j[key] = path;
  }
  SETTING(loading_transparent);
  SETTING(loading_alpha);
  SETTING(scale_progress_bar);
  SETTING(show_errors);
  SETTING(log_errors);
  SETTING(abort_on_errors);
  SETTING(uninitialised_zero);
#undef SETTING
  return j;
}

// Writes each sprite's frames as one PNG strip, with origin, bounding box and flags given only
// where they differ from what packing would produce.
Json ProjectWriter::Sprites() {
  Json list = Json::array();
  for (const auto& slot : g_.sprites) {
    if (!slot.present) {
      list.push_back(nullptr);
      continue;
    }
    const CSprite& s = *slot.value;
    Json j = {{"name", TextToJson(slot.name)}};
    const int n = s.ImageCount();
    const std::int64_t strip = std::int64_t(s.width) * n;
    // A sprite without frames or size, or whose strip would be too wide for an int, keeps only its
    // dimensions and a null image.
    if (n == 0 || s.width <= 0 || s.height <= 0 || strip > 0x7FFFFFFF) {
      j["image"] = nullptr;
      j["width"] = s.width;
      j["height"] = s.height;
    } else {
      // The images side by side, alpha kept: the strip packs back unchanged.
      std::vector<std::uint32_t> pixels(std::size_t(strip) * s.height, 0);
      for (int i = 0; i < n; ++i) {
        const CBitmap32& image = s.images[i];
        if (!image.Exists()) continue;
        for (int y = 0; y < s.height; ++y)
          std::copy_n(image.Pixels() + std::size_t(y) * s.width, s.width,
                      &pixels[std::size_t(y) * strip + std::size_t(i) * s.width]);
      }
      const std::string path = FreshPath("sprites", slot.name, ".png");
      fs::create_directories((dir_ / path).parent_path());
      Expect(
          PlatformSavePng((dir_ / path).string(), static_cast<int>(strip), s.height, pixels.data()),
          "cannot write " + (dir_ / path).string());
      // The image key is written only when FreshPath had to change the path from the default one.
      if (path != "sprites/" + SafeFileName(slot.name) + ".png") j["image"] = path;
      if (n > 1) j["frames"] = n;
    }
    if (s.xorigin || s.yorigin) j["origin"] = {s.xorigin, s.yorigin};
    static const char* kModes[] = {"automatic", "full", "manual"};
    if (s.bbox_mode)
      j["bbox_mode"] =
          s.bbox_mode >= 0 && s.bbox_mode <= 2 ? Json(kModes[s.bbox_mode]) : Json(s.bbox_mode);
    // The box as encore-pack would compute it; given only when the stored
    // one differs.
    CSprite expected;
    expected.CopyFrom(s);
    expected.bbox_mode = s.bbox_mode;
    // In bounding box mode 2 the expected box is the whole image; in the other modes ComputeBox
    // works it out from the copied frames.
    if (s.bbox_mode == 2) {
      expected.bbox_left = expected.bbox_top = 0;
      expected.bbox_right = s.width - 1;
      expected.bbox_bottom = s.height - 1;
    } else {
      expected.ComputeBox();
    }
    if (expected.bbox_left != s.bbox_left || expected.bbox_top != s.bbox_top ||
        expected.bbox_right != s.bbox_right || expected.bbox_bottom != s.bbox_bottom)
      j["bbox"] = {s.bbox_left, s.bbox_top, s.bbox_right, s.bbox_bottom};
    if (!s.transparent) j["transparent"] = false;
    if (s.smooth) j["smooth"] = true;
    if (!s.preload) j["preload"] = false;
    if (!s.precise) j["precise"] = false;
    list.push_back(j);
  }
  return list;
}

// A font is written as what made it (typeface, size, style, range); packing
// renders its sheet again.
Json ProjectWriter::Fonts() {
  Json list = Json::array();
  for (const auto& slot : g_.fonts) {
    if (!slot.present) {
      list.push_back(nullptr);
      continue;
    }
    const CFont& f = *slot.value;
    Json j = {{"name", TextToJson(slot.name)}, {"font", TextToJson(f.font_name)}};
    // Size 12 and the range 32 to 127 are left out.
    if (f.size != 12) j["size"] = f.size;
    if (f.bold) j["bold"] = true;
    if (f.italic) j["italic"] = true;
    if (f.first != 32) j["first"] = f.first;
    if (f.last != 127) j["last"] = f.last;
    list.push_back(j);
  }
  return list;
}

// Each sound's file goes into sounds/ under the sound's name and the
// extension it was stored with (only "." and letters or digits; else none).
Json ProjectWriter::Sounds() {
  static const char* const kKinds[] = {"normal", "music", "3d", "multimedia"};
  Json list = Json::array();
  for (const auto& slot : g_.sounds) {
    if (!slot.present) {
      list.push_back(nullptr);
      continue;
    }
    const PackSound& s = slot.value;
    // A kind outside the four names stops the whole unpack.
    Expect(s.kind >= 0 && s.kind <= 3, "a sound has a kind outside 0 to 3");
    std::string ext = s.file_type;
    // Example: ".wav" and ".ogg" are kept, while "wav", "." and ".w-v" give a file without an
    // extension.
    const bool plain =
        ext.size() >= 2 && ext[0] == '.' && std::all_of(ext.begin() + 1, ext.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) != 0;
        });
    if (!plain) ext.clear();
    const std::string path = FreshPath("sounds", slot.name, ext);
    Write(path, s.data.data(), s.data.size());
    Json j = {{"name", TextToJson(slot.name)}};
    // The file key is left out only when the path is sounds/<name>.wav, so a sound stored with
    // another extension always names its file.
    if (path != "sounds/" + SafeFileName(slot.name) + ".wav") j["file"] = path;
    if (s.kind != 0) j["kind"] = kKinds[s.kind];
    if (s.effects) j["effects"] = s.effects;
    if (s.volume != 1) j["volume"] = s.volume;
    if (s.pan != 0) j["pan"] = s.pan;
    if (!s.preload) j["preload"] = false;
    list.push_back(j);
  }
  return list;
}

Json ProjectWriter::Backgrounds() {
  Json list = Json::array();
  for (const auto& slot : g_.backgrounds) {
    if (!slot.present) {
      list.push_back(nullptr);
      continue;
    }
    const PackBackground& b = slot.value;
    Json j = {{"name", TextToJson(slot.name)}};
    if (b.has_image) {
      const std::string path = FreshPath("backgrounds", slot.name, ".png");
      // The stored bytes are copied into 32-bit pixels for PlatformSavePng, four bytes to a pixel.
      std::vector<std::uint32_t> pixels(std::size_t(b.image_width) * b.image_height);
      std::copy_n(b.pixels.data(), pixels.size() * 4,
                  reinterpret_cast<std::uint8_t*>(pixels.data()));
      fs::create_directories((dir_ / path).parent_path());
      Expect(PlatformSavePng((dir_ / path).string(), b.image_width, b.image_height, pixels.data()),
             "cannot write " + (dir_ / path).string());
      if (path != "backgrounds/" + SafeFileName(slot.name) + ".png") j["image"] = path;
    } else {
      j["image"] = nullptr;
    }
    // Width and height are written only when they differ from the image's own size.
    if (b.width != b.image_width) j["width"] = b.width;
    if (b.height != b.image_height) j["height"] = b.height;
    if (b.transparent) j["transparent"] = true;
    if (b.smooth) j["smooth"] = true;
    if (b.preload) j["preload"] = true;
    list.push_back(j);
  }
  return list;
}

Json ProjectWriter::Scripts() {
  Json list = Json::array();
  for (const auto& slot : g_.scripts) {
    if (!slot.present) {
      list.push_back(nullptr);
      continue;
    }
    const Json name = TextToJson(slot.name);
    std::string file_text;
    // Text that CodeToFile refuses stays inline as "code".
    if (!CodeToFile(slot.value.text, file_text)) {
      list.push_back(Json{{"name", name}, {"code", TextToJson(slot.value.text)}});
      continue;
    }
    const std::string path = FreshPath("scripts", slot.name, ".gml");
    WriteText(path, file_text);
    // A script at its default path with a plain string name shrinks to just the name.
    if (path == "scripts/" + SafeFileName(slot.name) + ".gml" && name.is_string() &&
        !slot.name.empty())
      list.push_back(name);
    else
      list.push_back(Json{{"name", name}, {"file", path}});
  }
  return list;
}

Json ProjectWriter::Paths() {
  Json list = Json::array();
  for (const auto& slot : g_.paths) {
    if (!slot.present) {
      list.push_back(nullptr);
      continue;
    }
    const PackPath& p = slot.value;
    Json points = Json::array();
    // Every point is written with its speed, even when that speed is 100.
    for (const PackPathPoint& q : p.points) points.push_back(Json::array({q.x, q.y, q.speed}));
    list.push_back(Json{{"name", TextToJson(slot.name)},
                        {"kind", p.kind},
                        {"closed", p.closed},
                        {"precision", p.precision},
                        {"points", points}});
  }
  return list;
}

Json ProjectWriter::TimeLines() {
  Json list = Json::array();
  for (const auto& slot : g_.time_lines) {
    if (!slot.present) {
      list.push_back(nullptr);
      continue;
    }
    Json j = {{"name", TextToJson(slot.name)}};
    // Each time line gets a fresh folder for its moments' code files.
    const std::string folder = FreshPath("time_lines", slot.name, "");
    Json moments = Json::array();
    for (const PackMoment& m : slot.value.moments) {
      Json mj = {{"step", m.step}};
      // Code files are named step_<step>, e.g. step_30.gml; FreshPath numbers repeats.
      Actions(m.actions, folder, "step_" + std::to_string(m.step), mj);
      moments.push_back(mj);
    }
    j["moments"] = moments;
    list.push_back(j);
  }
  return list;
}

Json ProjectWriter::Objects() {
  Json list = Json::array();
  for (const auto& slot : g_.objects) {
    if (!slot.present) {
      list.push_back(nullptr);
      continue;
    }
    const PackObject& o = slot.value;
    Json j = {{"name", TextToJson(slot.name)}};
    // Version 430 is left out; the last type is written only for that version and only when it is
    // not 10.
    if (o.version != 430) j["version"] = o.version;
    if (o.version == 430 && o.last_type != 10) j["last_type"] = o.last_type;
    if (o.sprite_index != -1) j["sprite"] = Ref(g_.sprites, o.sprite_index);
    if (o.solid) j["solid"] = true;
    if (!o.visible) j["visible"] = false;
    if (o.depth) j["depth"] = o.depth;
    if (o.persistent) j["persistent"] = true;
    if (o.parent_index != -1) j["parent"] = Ref(g_.objects, o.parent_index);
    if (o.mask_index != -1) j["mask"] = Ref(g_.sprites, o.mask_index);
    const std::string folder = FreshPath("objects", slot.name, "");
    Json events = Json::array();
    for (const PackObjectEvent& e : o.events) {
      const char* type = EventTypeName(e.type);
      // A type without a name is written as its number.
      Json ej = {{"type", *type ? Json(type) : Json(e.type)}};
      // For type 4 the number is an object, written as a reference under "object", which the
      // packer reads the same way.
      if (e.type == 4) {
        const Json other = Ref(g_.objects, e.number);
        ej["object"] = other;
      } else if (e.number != 0) {
        ej["number"] = e.number;
      }
      // Code files are named <type>_<number>, or event_<number> when the type has no name, e.g.
      // step_0.gml.
      Actions(e.actions, folder,
              std::string(*type ? type : "event") + "_" + std::to_string(e.number), ej);
      events.push_back(ej);
    }
    if (!events.empty()) j["events"] = events;
    list.push_back(j);
  }
  return list;
}

Json ProjectWriter::Rooms() {
  Json list = Json::array();
  for (const auto& slot : g_.rooms) {
    if (!slot.present) {
      list.push_back(nullptr);
      continue;
    }
    const PackRoom& r = slot.value;
    // A default PackRoom supplies the values that are left out.
    const PackRoom d;
    Json j = {{"name", TextToJson(slot.name)}};
    if (!r.caption.empty()) j["caption"] = TextToJson(r.caption);
    if (r.width != d.width) j["width"] = r.width;
    if (r.height != d.height) j["height"] = r.height;
    if (r.speed != d.speed) j["speed"] = r.speed;
    if (r.persistent) j["persistent"] = true;
    if (r.background_color != d.background_color) j["background_color"] = r.background_color;
    if (!r.show_background_color) j["show_background_color"] = false;
    std::string file_text;
    // Creation code goes to rooms/<name>.gml when CodeToFile accepts it, else inline.
    if (!r.creation_code.empty() && CodeToFile(r.creation_code, file_text)) {
      const std::string path = FreshPath("rooms", slot.name, ".gml");
      WriteText(path, file_text);
      j["code_file"] = path;
    } else if (!r.creation_code.empty()) {
      j["code"] = TextToJson(r.creation_code);
    }
    // Layers and views up to the last one that is not as a new room has it.
    auto listed = [](const auto& items, auto is_default) {
      std::size_t n = items.size();
      while (n > 0 && is_default(items[n - 1])) --n;
      return n;
    };
    const std::size_t layers = listed(r.layers, [](const PackLayer& l) {
      const PackLayer d;
      return !l.visible && !l.foreground && l.background == d.background && !l.x && !l.y &&
             l.htiled && l.vtiled && !l.hspeed && !l.vspeed && !l.stretch;
    });
    if (layers) {
      Json lj = Json::array();
      for (std::size_t i = 0; i < layers; ++i) {
        const PackLayer& l = r.layers[i];
        lj.push_back({{"visible", l.visible},
                      {"foreground", l.foreground},
                      {"background", Ref(g_.backgrounds, l.background)},
                      {"x", l.x},
                      {"y", l.y},
                      {"htiled", l.htiled},
                      {"vtiled", l.vtiled},
                      {"hspeed", l.hspeed},
                      {"vspeed", l.vspeed},
                      {"stretch", l.stretch}});
      }
      j["layers"] = lj;
    }
    // layer_count is needed only when the count differs from the packer's default of the larger of
    // 8 and the listed count. Example: 8 layers with 2 listed need none, while 10 layers with 2
    // listed write 10.
    if (r.layers.size() != std::max<std::size_t>(8, layers)) j["layer_count"] = r.layers.size();
    const std::size_t views = listed(r.views, [](const PackView& v) {
      const PackView d;
      return !v.visible && v.xview == d.xview && v.yview == d.yview && v.wview == d.wview &&
             v.hview == d.hview && v.xport == d.xport && v.yport == d.yport && v.wport == d.wport &&
             v.hport == d.hport && v.hborder == d.hborder && v.vborder == d.vborder &&
             v.hspeed == d.hspeed && v.vspeed == d.vspeed && v.object == d.object;
    });
    // Written only when it differs from the packer's default, which is true exactly when some view
    // is listed.
    if (r.views_enabled != (views > 0)) j["views_enabled"] = r.views_enabled;
    if (views) {
      Json vj = Json::array();
      for (std::size_t i = 0; i < views; ++i) {
        const PackView& v = r.views[i];
        vj.push_back({{"visible", v.visible},
                      {"xview", v.xview},
                      {"yview", v.yview},
                      {"wview", v.wview},
                      {"hview", v.hview},
                      {"xport", v.xport},
                      {"yport", v.yport},
                      {"wport", v.wport},
                      {"hport", v.hport},
                      {"hborder", v.hborder},
                      {"vborder", v.vborder},
                      {"hspeed", v.hspeed},
                      {"vspeed", v.vspeed},
                      {"follow", Ref(g_.objects, v.object)}});
      }
      j["views"] = vj;
    }
    if (r.views.size() != std::max<std::size_t>(8, views)) j["view_count"] = r.views.size();
    if (!r.instances.empty()) {
      Json ij = Json::array();
      for (const PackInstance& i : r.instances) {
        // Every id is written, so the packer never has to assign new instance ids.
        Json one = {{"object", Ref(g_.objects, i.object)}, {"x", i.x}, {"y", i.y}, {"id", i.id}};
        // Instance creation code always stays inline.
        if (!i.creation_code.empty()) one["code"] = TextToJson(i.creation_code);
        ij.push_back(one);
      }
      j["instances"] = ij;
    }
    if (!r.tiles.empty()) {
      Json tj = Json::array();
      for (const PackTile& t : r.tiles)
        tj.push_back({{"background", Ref(g_.backgrounds, t.background)},
                      {"x", t.x},
                      {"y", t.y},
                      {"left", t.left},
                      {"top", t.top},
                      {"width", t.width},
                      {"height", t.height},
                      {"depth", t.depth},
                      {"id", t.id}});
      j["tiles"] = tj;
    }
    list.push_back(j);
  }
  return list;
}

Json ProjectWriter::Information() {
  const RGameInformationRecord& i = g_.information;
  const RGameInformationRecord d;
  Json j = Json::object();
  if (i.background_color != d.background_color) j["background_color"] = i.background_color;
  if (i.show_inside != d.show_inside) j["show_inside"] = i.show_inside;
  if (i.caption != d.caption) j["caption"] = TextToJson(i.caption);
  if (i.left != d.left) j["left"] = i.left;
  if (i.top != d.top) j["top"] = i.top;
  if (i.width != d.width) j["width"] = i.width;
  if (i.height != d.height) j["height"] = i.height;
  if (i.show_border != d.show_border) j["show_border"] = i.show_border;
  if (i.sizeable != d.sizeable) j["sizeable"] = i.sizeable;
  if (i.stay_on_top != d.stay_on_top) j["stay_on_top"] = i.stay_on_top;
  if (i.pause_game != d.pause_game) j["pause_game"] = i.pause_game;
  if (!i.text.empty()) {
    // The folder "." puts the file at the project's top, and the reserved "./project.json" keeps
    // it from taking the manifest's name.
    const std::string path = FreshPath(".", "game_information", ".rtf");
    WriteText(path, i.text);
    // Drops the leading "./", so the manifest stores game_information.rtf.
    j["text_file"] = path.substr(2);
  }
  return j;
}

// Each package's files go into extensions/<package>/ (a language file is
// written as stored), each included file's bytes into included/.
Json ProjectWriter::ExtensionPackages() {
  static const char* const kKinds[] = {"library", "code", "empty", "other"};
  Json list = Json::array();
  for (const auto& [package, contents] : g_.packages) {
    Json p = {{"name", TextToJson(package->name)}, {"folder", TextToJson(package->folder_name)}};
    Json files = Json::array();
    for (std::size_t i = 0; i < package->files.size(); ++i) {
      const CExtensionFile& file = package->files[i];
      Json f = {{"file", TextToJson(file.file_name)}};
      // Kinds 1 to 4 get names; any other kind gets no "kind" key.
      if (file.kind >= 1 && file.kind <= 4) f["kind"] = kKinds[file.kind - 1];
      // Empty files have no contents to write, so they get no "source".
      if (file.kind != EXTENSION_EMPTY) {
        const std::string path = FreshPath("extensions/" + SafeFileName(package->name),
                                           fs::path(file.file_name).stem().string(),
                                           fs::path(file.file_name).extension().string());
        Write(path, contents[i].data(), contents[i].size());
        f["source"] = path;
      }
      if (!file.init_name.empty()) f["init"] = TextToJson(file.init_name);
      if (!file.final_name.empty()) f["final"] = TextToJson(file.final_name);
      Json functions = Json::array();
      for (const CExtensionFunction& fn : file.functions) {
        Json j = {{"name", TextToJson(fn.name)}, {"id", fn.id}};
        if (fn.external_name != fn.name) j["external"] = TextToJson(fn.external_name);
        if (fn.argc < 0) {
          j["arguments"] = "any";
        } else {
          Json args = Json::array();
          // At most 17 argument types are written, whatever argc says.
          for (std::int32_t a = 0; a < fn.argc && a < 17; ++a)
            args.push_back(fn.argument_types[static_cast<std::size_t>(a)] == kExtensionString
                               ? "string"
                               : "real");
          j["arguments"] = args;
        }
        if (fn.result_type == kExtensionString) j["result"] = "string";
        if (fn.convention != kExtensionCdecl) j["convention"] = "stdcall";
        functions.push_back(j);
      }
      if (!functions.empty()) f["functions"] = functions;
      if (!file.constants.empty()) {
        Json c = Json::object();
        for (const CExtensionConstant& k : file.constants) c[k.name] = TextToJson(k.value);
        f["constants"] = c;
      }
      files.push_back(f);
    }
    p["files"] = files;
    list.push_back(p);
  }
  return list;
}

Json ProjectWriter::IncludedFiles() {
  static const char* const kModes[] = {"none", "temp", "working", "folder"};
  Json list = Json::array();
  for (const auto& file : g_.included) {
    Json j = {{"file", TextToJson(file->file_name)}};
    const std::string path = FreshPath("included", fs::path(file->file_name).stem().string(),
                                       fs::path(file->file_name).extension().string());
    Write(path, file->data.data(), file->data.size());
    j["source"] = path;
    // Export mode 2 is left out, and so are modes outside 0 to 3.
    if (file->export_mode >= 0 && file->export_mode <= 3 && file->export_mode != 2)
      j["export"] = kModes[file->export_mode];
    if (!file->export_folder.empty()) j["folder"] = TextToJson(file->export_folder);
    if (file->overwrite) j["overwrite"] = true;
    if (!file->free_after_export) j["free_after_export"] = false;
    if (!file->remove_at_end) j["remove_at_end"] = false;
    list.push_back(j);
  }
  return list;
}

// Builds project.json from the model and writes every side file. The manifest itself is written
// last, after all sections.
void ProjectWriter::Run() {
  Json m = Json::object();
  m["game_id"] = g_.game_id;
  if (g_.debug) m["debug"] = true;
  if (std::any_of(g_.guid.begin(), g_.guid.end(), [](std::uint8_t b) { return b != 0; })) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : g_.guid) {
      // Two lower-case hex digits per byte: 0xA3 becomes "a3".
      hex.push_back(kHex[b >> 4]);
      hex.push_back(kHex[b & 15]);
    }
    m["guid"] = hex;
  }
  const GameWriter defaults;
  if (g_.d3dx_name != defaults.d3dx_name || g_.d3dx_bytes != defaults.d3dx_bytes) {
    Json d = {{"name", TextToJson(g_.d3dx_name)}};
    if (g_.d3dx_bytes != defaults.d3dx_bytes) {
      Write("d3dx.bin", g_.d3dx_bytes.data(), g_.d3dx_bytes.size());
      d["file"] = "d3dx.bin";
    }
    m["d3dx"] = d;
  }
  // Reserves the manifest and d3dx.bin names before any section can take them.
  taken_.insert("./project.json");
  taken_.insert("./d3dx.bin");
  if (Json s = Settings(); !s.empty()) m["settings"] = s;
  const auto& constants = g_.settings.constants;
  if (!constants.empty()) {
    std::set<std::string> names;
    bool plain = true;
    // The constants become an object only when every name is unique and converts to a JSON string;
    // else a list of [name, value] pairs keeps repeats and order.
    for (const auto& [name, value] : constants)
      plain = plain && names.insert(name).second && TextToJson(name).is_string();
    Json c = plain ? Json::object() : Json::array();
    for (const auto& [name, value] : constants) {
      if (plain)
        c[name] = TextToJson(value);
      else
        c.push_back(Json::array({TextToJson(name), TextToJson(value)}));
    }
    m["constants"] = c;
  }
  if (!g_.sounds.empty()) m["sounds"] = Sounds();
  if (!g_.sprites.empty()) m["sprites"] = Sprites();
  if (!g_.backgrounds.empty()) m["backgrounds"] = Backgrounds();
  if (!g_.paths.empty()) m["paths"] = Paths();
  if (!g_.scripts.empty()) m["scripts"] = Scripts();
  if (!g_.fonts.empty()) m["fonts"] = Fonts();
  if (!g_.time_lines.empty()) m["time_lines"] = TimeLines();
  if (!g_.objects.empty()) m["objects"] = Objects();
  if (!g_.rooms.empty()) m["rooms"] = Rooms();
  // The order is given unless it is every room in index order.
  std::vector<std::int32_t> every;
  for (std::size_t i = 0; i < g_.rooms.size(); ++i)
    if (g_.rooms[i].present) every.push_back(static_cast<std::int32_t>(i));
  // The order is written unless it equals the present rooms in index order, which is the packer's
  // default.
  if (g_.room_order != every) {
    Json order = Json::array();
    for (std::int32_t r : g_.room_order) order.push_back(Ref(g_.rooms, r));
    m["room_order"] = order;
  }
  // Computed from the same starting values the packer uses, so the last ids are written only when
  // the packer would not derive them itself. Empty slots hold no instances or tiles.
  std::int32_t top_instance = 100000, top_tile = 10000000;
  for (const auto& slot : g_.rooms) {
    for (const PackInstance& i : slot.value.instances) top_instance = std::max(top_instance, i.id);
    for (const PackTile& t : slot.value.tiles) top_tile = std::max(top_tile, t.id);
  }
  if (g_.last_instance_id != top_instance) m["last_instance_id"] = g_.last_instance_id;
  if (g_.last_tile_id != top_tile) m["last_tile_id"] = g_.last_tile_id;
  if (!g_.packages.empty()) m["extension_packages"] = ExtensionPackages();
  if (!g_.included.empty()) m["included_files"] = IncludedFiles();
  if (Json i = Information(); !i.empty()) m["game_information"] = i;
  if (!g_.library_init_code.empty()) {
    Json l = Json::array();
    for (const std::string& t : g_.library_init_code) l.push_back(TextToJson(t));
    m["library_init_code"] = l;
  }
  WriteText(kManifestName, m.dump(2) + "\n");
}

}  // namespace

// Unpacks game_file into dir and returns true on success. On failure it adds one error line and
// returns false.
bool UnpackGame(const std::string& game_file, const std::string& dir,
                std::vector<std::string>& errors) {
  std::error_code ec;
  // The folder must not exist, or must be an empty directory, so no files are ever overwritten.
  if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec))) {
    errors.push_back(dir + ": the project folder must not exist or be empty");
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (!PlatformReadFile(game_file, bytes)) {
    errors.push_back(game_file + ": cannot read the file");
    return false;
  }
  // The global texture seam is reset before the data layer reads any images.
  g_texture_seam = TextureSeam{};
  try {
    const RGameModel game = ReadGame(std::move(bytes));
    // The folder is created only after the whole game has read without errors, so a damaged file
    // leaves no project behind.
    fs::create_directories(dir);
    ProjectWriter(game, fs::path(dir)).Run();
    return true;
  } catch (const UnpackError& e) {
    errors.push_back(game_file + ": " + e.message);
  } catch (const StreamReadError& e) {
    errors.push_back(game_file + ": the game data is damaged (" + std::string(e.what()) + ")");
  } catch (const std::bad_alloc&) {
    // A count that is too large to allocate is reported as damaged data rather than ending the
    // program.
    errors.push_back(game_file + ": the game data is damaged (a size too large to hold)");
  } catch (const std::exception& e) {
    errors.push_back(game_file + ": " + e.what());
  }
  return false;
}
