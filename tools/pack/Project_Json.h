// What the project format's reader (encore-pack) and writer (encore-unpack)
// share: the JSON type, game texts in JSON, event type names, actions in
// their short and full forms, and file names made from resource names.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "pack/Pack_Action.h"

// Keys keep the order in which they were written or read.
using Json = nlohmann::ordered_json;

// The manifest's file name inside a project folder.
inline constexpr const char* kManifestName = "project.json";

// Game texts are bytes. Valid UTF-8 travels as a JSON string; anything else
// as {"hex": "..."} so that no byte is lost.
Json TextToJson(const std::string& text);
// False when j is neither form.
bool TextFromJson(const Json& j, std::string& out);

// "create", "destroy", "alarm", "step", "collision", "keyboard", "mouse",
// "other", "draw", "keypress", "keyrelease" for types 0..10.
const char* EventTypeName(int type);
// The type of a name above (or of its "ev_" constant name); -1 when unknown.
int EventTypeFromName(std::string_view name);

// How an action's applies-to and a code file are resolved while reading.
struct RActionContext {
  // An object reference ("self", "other", a name or an index) to a number;
  // false (with a message) when it names no object.
  std::function<bool(const Json& ref, std::int32_t& out, std::string& message)> applies_to;
  // The text of a code file named by a "file" key; false (with a message)
  // when it cannot be read.
  std::function<bool(const std::string& file, std::string& text, std::string& message)> read_file;
};

// Reads one action from its short form ({"code"}, {"file"}, {"function"},
// {"variable"}, {"block"}, {"else"}, {"exit"}, {"repeat"}) and then applies
// any stored field given by name. False with a message naming the key.
bool ActionFromJson(const Json& j, const RActionContext& context, PackAction& out,
                    std::string& message);
// The shortest form that reads back as exactly this action: a short form,
// plus the stored fields it does not reproduce. Code actions come out with
// an inline "code" key; the caller may move it into a file.
Json ActionToJson(const PackAction& action, const std::function<Json(std::int32_t)>& object_ref);
bool SameAction(const PackAction& a, const PackAction& b);

// Code files may end lines with LF or CR LF; the game keeps CR LF, since
// the runner's compiler counts lines at CR when it names the line of an
// error.
std::string CodeFromFile(const std::string& file_text);
// The file form of a code text (CR LF as LF), when it reads back as exactly
// the same text; false for texts with other line ends, which stay in the
// manifest.
bool CodeToFile(const std::string& code, std::string& file_text);

// A file name made from a resource name: letters, digits, '-', '_' and '.'
// are kept, anything else becomes '_'; no leading dot, at most 64
// characters, never empty. Names are never paths.
std::string SafeFileName(std::string_view name);
