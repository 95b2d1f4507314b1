// The reader behind encore-pack: walks project.json with the files it
// names, fills a GameWriter and collects every problem with its file and
// field. Internal to tools/pack (Project_Pack.cpp, Project_Pack_Objects.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "pack/Pack_Game.h"
#include "pack/Pack_Room.h"
#include "pack/Project_Json.h"

// The resource kinds that the manifest names, in the order of their lists.
enum RefKind {
  kRefSprite,
  kRefBackground,
  kRefScript,
  kRefTimeLine,
  kRefObject,
  kRefRoom,
  kRefPath,
  kRefSound,
  kRefKinds
};
constexpr const char* kRefListKey[kRefKinds] = {"sprites", "backgrounds", "scripts", "time_lines",
                                                "objects", "rooms",       "paths",   "sounds"};
constexpr const char* kRefKindWord[kRefKinds] = {"sprite", "background", "script", "time line",
                                                 "object", "room",       "path",   "sound"};

// A piece of code to check with the compiler once every script name is known.
struct RCodePiece {
  std::string where;  // the file, or the manifest field that holds it
  std::string text;
  bool from_file = false;
};

class ProjectReader {
 public:
  ProjectReader(const std::string& dir, GameWriter& game, std::vector<std::string>& errors)
      : dir_(dir), game_(game), errors_(errors) {}

  bool Run();

 private:
  // Problems.
  void Error(const std::string& where, const std::string& what) {
    errors_.push_back((dir_ / kManifestName).string() + ": " + where + ": " + what);
  }

  // Typed fields with defaults; a wrong type is reported and gives the default.
  bool Has(const Json& obj, const char* key) const { return obj.is_object() && obj.contains(key); }
  std::int32_t Int(const Json& obj, const char* key, std::int32_t def, const std::string& where);
  bool Bool(const Json& obj, const char* key, bool def, const std::string& where);
  std::string Text(const Json& obj, const char* key, const std::string& def,
                   const std::string& where);
  std::int32_t Color(const Json& obj, const char* key, std::int32_t def, const std::string& where);
  // Reports keys that the object does not know (typing mistakes).
  void CheckKeys(const Json& obj, std::initializer_list<const char*> known,
                 const std::string& where);
  bool IsObject(const Json& j, const std::string& where);

  // Files of the project.
  std::string PathOf(const std::string& file) const { return (dir_ / file).string(); }
  bool ReadText(const std::string& file, std::string& out, const std::string& where);
  // The code of an item: "code" inline or "code_file"/"file" naming a file;
  // `default_file` is tried when neither is given and the file exists.
  std::string Code(const Json& obj, const std::string& where, const char* file_key,
                   const std::string& default_file = {});

  // References to resources by name or index.
  std::int32_t Ref(RefKind kind, const Json& obj, const char* key, std::int32_t def,
                   const std::string& where);
  bool RefValue(RefKind kind, const Json& ref, std::int32_t& out, std::string& message) const;

  // The pieces of the manifest.
  void CollectNames();
  std::string NameOf(const Json& item, RefKind kind, const std::string& where);
  void ReadGame();
  void ReadSettings();
  RBitmapBytes Picture(const Json& obj, const char* key, const std::string& where);
  void ReadExtensionPackages();  // Project_Pack_Extensions.cpp
  void ReadIncludedFiles();
  void ReadSounds();
  void ReadSprites();
  void ReadBackgrounds();
  void ReadScripts();
  void ReadFonts();
  void ReadTimeLines();
  void ReadPaths();
  void ReadObjects();
  void ReadRooms();
  void ReadRoomOrder();
  void ReadGameInformation();
  std::vector<PackAction> Actions(const Json& holder, const std::string& where);
  PackRoom Room(const Json& r, const std::string& where, std::int32_t& next_instance,
                std::int32_t& next_tile);
  void CheckCode();

  std::filesystem::path dir_;
  GameWriter& game_;
  std::vector<std::string>& errors_;
  Json manifest_;
  std::vector<std::string> names_[kRefKinds];  // "" for an empty slot
  std::vector<std::pair<std::int32_t, std::int32_t>> background_sizes_;
  std::vector<RCodePiece> code_;
  std::vector<std::pair<std::string, std::string>> function_calls_;  // where, name
  std::vector<std::pair<std::string, std::int32_t>> extension_functions_;  // name, argument count
};
