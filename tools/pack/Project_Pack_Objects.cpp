/*
 * Reads the time lines, objects, rooms, room order and game information of project.json into the
 * GameWriter, and turns action lists into PackActions. Each Read method walks one manifest list by
 * index: a null or non-object entry becomes an empty slot, so each index still matches the name at
 * the same index in names_. Problems go to Error with a dotted path such as
 * objects[2].events[0].type, and reading goes on, so one run reports them all. Actions also
 * records code pieces in code_ and function calls in function_calls_ for later checks. ReadRooms
 * fixes where missing instance and tile ids start before Room builds each room.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "code/Code_Constant.h"
#include "code/Code_Operator.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_TimeLine.h"
#include "pack/Project_Reader.h"

namespace fs = std::filesystem;

// Gives the actions of a moment or event, either from a single "code"/"file" entry or from an
// "actions" list. It returns an empty list when the holder has neither. In the list form a failed
// action is reported and dropped. In the single form the action is returned even when it failed.
std::vector<PackAction> ProjectReader::Actions(const Json& holder, const std::string& where) {
  std::vector<PackAction> actions;
  RActionContext context;
  // References in an action's "applies to" are resolved as object references.
  context.applies_to = [this](const Json& ref, std::int32_t& out, std::string& message) {
    return RefValue(kRefObject, ref, out, message);
  };
  // read_file sets this to the file's name. It is cleared before each action, so after
  // ActionFromJson it tells whether that action's code came from a file.
  std::string file_where;
  context.read_file = [&](const std::string& file, std::string& text, std::string& message) {
    std::error_code ec;
    // A missing file is reported through the message instead of being opened, so ActionFromJson
    // fails with that text.
    if (!fs::is_regular_file(PathOf(file), ec)) {
      message = "missing file \"" + file + "\"";
      return false;
    }
    std::ifstream in(PathOf(file), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // The file's text passes through CodeFromFile before the action sees it.
    text = CodeFromFile(s.str());
    file_where = file;
    return true;
  };
  // One code action may stand for the whole list.
  if (Has(holder, "code") || Has(holder, "file")) {
    // Builds a one-entry object holding only code or file; when both are given, "code" wins.
    Json one = Json::object();
    if (Has(holder, "code"))
      one["code"] = holder["code"];
    else
      one["file"] = holder["file"];
    PackAction a;
    std::string message;
    file_where.clear();
    if (!ActionFromJson(one, context, a, message))
      Error(where + (Has(holder, "code") ? ".code" : ".file"), message);
    else
      code_.push_back({file_where.empty() ? where + ".code" : file_where, a.argument_texts[0],
                       !file_where.empty()});
    actions.push_back(a);
    return actions;
  }
  // A holder without actions is not an error: the moment or event simply has none.
  if (!Has(holder, "actions")) return actions;
  const Json& list = holder["actions"];
  if (!list.is_array()) {
    Error(where + ".actions", "expected a list of actions");
    return actions;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string w = where + ".actions[" + std::to_string(i) + "]";
    PackAction a;
    std::string message;
    file_where.clear();
    if (!ActionFromJson(list[i], context, a, message)) {
      Error(w, message);
      continue;
    }
    // Only version 440 actions are recorded for later checks. Those of kind 7 with an argument
    // text become code pieces. Those with execution_kind 1 and kind 0 become calls to
    // function_name, tagged "<where>.function".
    if (a.version == 440) {
      if (a.kind == 7 && !a.argument_texts.empty())
        code_.push_back(
            {file_where.empty() ? w : file_where, a.argument_texts[0], !file_where.empty()});
      else if (a.execution_kind == 1 && a.kind == 0)
        function_calls_.emplace_back(w + ".function", a.function_name);
    }
    actions.push_back(a);
  }
  return actions;
}

// Reads the manifest's time lines in index order, each with its moments in list order.
void ProjectReader::ReadTimeLines() {
  if (!Has(manifest_, "time_lines") || !manifest_["time_lines"].is_array()) return;
  const Json& list = manifest_["time_lines"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& t = list[i];
    const std::string where = "time_lines[" + std::to_string(i) + "]";
    // A null entry is checked first, so it skips IsObject and just keeps its slot empty.
    if (t.is_null() || !IsObject(t, where)) {
      game_.AddEmptySlot(GameSection::TimeLines);
      continue;
    }
    CheckKeys(t, {"name", "moments", "version"}, where);
    PackTimeLine line;
    line.version = Int(t, "version", line.version, where);
    if (Has(t, "moments")) {
      const Json& moments = t["moments"];
      // The loop also tests is_array, so a non-list runs no iterations and gets the one error
      // below.
      for (std::size_t m = 0; moments.is_array() && m < moments.size(); ++m) {
        const std::string w = where + ".moments[" + std::to_string(m) + "]";
        if (!IsObject(moments[m], w)) continue;
        CheckKeys(moments[m], {"step", "actions", "code", "file"}, w);
        PackMoment moment;
        // A moment without a step sits at step 0.
        moment.step = Int(moments[m], "step", 0, w);
        moment.actions = Actions(moments[m], w);
        line.moments.push_back(std::move(moment));
      }
      if (!moments.is_array()) Error(where + ".moments", "expected a list of moments");
    }
    // The name comes from names_ at the same index, so empty slots above keep the indices aligned.
    AddTimeLine(game_, names_[kRefTimeLine][i], line);
  }
}

void ProjectReader::ReadObjects() {
  if (!Has(manifest_, "objects") || !manifest_["objects"].is_array()) return;
  const Json& list = manifest_["objects"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& o = list[i];
    const std::string where = "objects[" + std::to_string(i) + "]";
    if (o.is_null() || !IsObject(o, where)) {
      game_.AddEmptySlot(GameSection::Objects);
      continue;
    }
    CheckKeys(o,
              {"name", "sprite", "solid", "visible", "depth", "persistent", "parent", "mask",
               "events", "version", "last_type"},
              where);
    PackObject obj;
    // Version and last_type default to whatever PackObject already holds, so a fresh PackObject
    // supplies them.
    obj.version = Int(o, "version", obj.version, where);
    obj.last_type = Int(o, "last_type", obj.last_type, where);
    // Sprite, parent and mask default to -1, meaning none.
    obj.sprite_index = Ref(kRefSprite, o, "sprite", -1, where);
    obj.solid = Bool(o, "solid", false, where);
    obj.visible = Bool(o, "visible", true, where);
    obj.depth = Int(o, "depth", 0, where);
    obj.persistent = Bool(o, "persistent", false, where);
    obj.parent_index = Ref(kRefObject, o, "parent", -1, where);
    obj.mask_index = Ref(kRefSprite, o, "mask", -1, where);
    if (Has(o, "events")) {
      const Json& events = o["events"];
      if (!events.is_array()) Error(where + ".events", "expected a list of events");
      for (std::size_t e = 0; events.is_array() && e < events.size(); ++e) {
        const Json& ev = events[e];
        const std::string w = where + ".events[" + std::to_string(e) + "]";
        if (!IsObject(ev, w)) continue;
        CheckKeys(ev, {"type", "number", "key", "object", "actions", "code", "file"}, w);
        PackObjectEvent event;
        // A missing type yields a null Json, which fails both tests and reaches the error.
        const Json& type = Has(ev, "type") ? ev["type"] : Json();
        if (type.is_number_integer()) {
          event.type = type.get<std::int32_t>();
        } else if (type.is_string() && EventTypeFromName(type.get<std::string>()) >= 0) {
          event.type = EventTypeFromName(type.get<std::string>());
        } else {
          Error(w + ".type",
                "expected an event type (create, destroy, alarm, step, collision, "
                "keyboard, mouse, other, draw, keypress, keyrelease)");
          // An event with a bad type is dropped, actions and all.
          continue;
        }
        // The number: an integer, a constant's name (ev_..., vk_...), a
        // single character for keys, or the other object of a collision.
        const char* key = Has(ev, "object") ? "object" : Has(ev, "key") ? "key" : "number";
        if (std::string(key) == "object") {
          // The collision object is resolved as an object reference, defaulting to 0.
          event.number = Ref(kRefObject, ev, "object", 0, w);
        } else if (Has(ev, key)) {
          const Json& n = ev[key];
          RValue value;
          if (n.is_number_integer()) {
            event.number = Int(ev, key, 0, w);
          } else if (n.is_string() && n.get<std::string>().size() == 1) {
            char c = n.get<std::string>()[0];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            event.number = static_cast<unsigned char>(c);
          } else if (n.is_string() && FindConstant(n.get<std::string>(), value) && value.IsReal()) {
            event.number = TruncToInt32(value.real);
          } else {
            // The event is still kept, with the number PackObjectEvent starts with.
            Error(w + "." + key, "expected a number or the name of a constant");
          }
        }
        event.actions = Actions(ev, w);
        obj.events.push_back(std::move(event));
      }
    }
    AddObject(game_, names_[kRefObject][i], obj);
  }
}

PackRoom ProjectReader::Room(const Json& r, const std::string& where, std::int32_t& next_instance,
                             std::int32_t& next_tile) {
  CheckKeys(r,
            {"name", "caption", "width", "height", "speed", "persistent", "background_color",
             "show_background_color", "code", "code_file", "layers", "layer_count", "views_enabled",
             "views", "view_count", "instances", "tiles", "version"},
            where);
  PackRoom room;
  room.version = Int(r, "version", room.version, where);
  room.caption = Text(r, "caption", "", where);
  room.width = Int(r, "width", room.width, where);
  room.height = Int(r, "height", room.height, where);
  room.speed = Int(r, "speed", room.speed, where);
  room.persistent = Bool(r, "persistent", false, where);
  room.background_color = Color(r, "background_color", room.background_color, where);
  room.show_background_color = Bool(r, "show_background_color", true, where);
  // Creation code comes from "code" or from the file named by "code_file"; no default file is
  // tried.
  room.creation_code = Code(r, where, "code_file");

  // Gives the list under key, or a shared empty array when the key is missing or is not a list. A
  // wrong type is reported, so callers can loop without further checks.
  auto list_of = [&](const char* key) -> const Json& {
    static const Json kEmpty = Json::array();
    if (!Has(r, key)) return kEmpty;
    if (!r[key].is_array()) {
      Error(where + "." + key, "expected a list");
      return kEmpty;
    }
    return r[key];
  };
  const Json& layers = list_of("layers");
  // layer_count defaults to the larger of 8 and the number of listed layers; a negative count is
  // clamped to 0. Example: 3 listed layers give 8 layers with the first 3 filled.
  room.layers.resize(static_cast<std::size_t>(std::max<std::int32_t>(
      0, Int(r, "layer_count", std::max<std::int32_t>(8, static_cast<std::int32_t>(layers.size())),
             where))));
  // Extra layers are reported, and the loop reads only those that fit. With layer_count 2 and 3
  // listed, the third is ignored.
  if (layers.size() > room.layers.size()) Error(where + ".layers", "more layers than layer_count");
  for (std::size_t i = 0; i < layers.size() && i < room.layers.size(); ++i) {
    const Json& l = layers[i];
    const std::string w = where + ".layers[" + std::to_string(i) + "]";
    // A null or non-object layer leaves that layer as PackLayer made it.
    if (l.is_null() || !IsObject(l, w)) continue;
    CheckKeys(l,
              {"visible", "foreground", "background", "x", "y", "htiled", "vtiled", "hspeed",
               "vspeed", "stretch"},
              w);
    PackLayer& layer = room.layers[i];
    layer.visible = Bool(l, "visible", true, w);
    layer.foreground = Bool(l, "foreground", false, w);
    layer.background = Ref(kRefBackground, l, "background", -1, w);
    layer.x = Int(l, "x", 0, w);
    layer.y = Int(l, "y", 0, w);
    layer.htiled = Bool(l, "htiled", true, w);
    layer.vtiled = Bool(l, "vtiled", true, w);
    layer.hspeed = Int(l, "hspeed", 0, w);
    layer.vspeed = Int(l, "vspeed", 0, w);
    layer.stretch = Bool(l, "stretch", false, w);
  }
  const Json& views = list_of("views");
  // Views are enabled by default exactly when some view is listed.
  room.views_enabled = Bool(r, "views_enabled", !views.empty(), where);
  room.views.resize(static_cast<std::size_t>(std::max<std::int32_t>(
      0, Int(r, "view_count", std::max<std::int32_t>(8, static_cast<std::int32_t>(views.size())),
             where))));
  if (views.size() > room.views.size()) Error(where + ".views", "more views than view_count");
  for (std::size_t i = 0; i < views.size() && i < room.views.size(); ++i) {
    const Json& v = views[i];
    const std::string w = where + ".views[" + std::to_string(i) + "]";
    if (v.is_null() || !IsObject(v, w)) continue;
    CheckKeys(v,
              {"visible", "xview", "yview", "wview", "hview", "xport", "yport", "wport", "hport",
               "hborder", "vborder", "hspeed", "vspeed", "follow"},
              w);
    PackView& view = room.views[i];
    view.visible = Bool(v, "visible", true, w);
    view.xview = Int(v, "xview", view.xview, w);
    view.yview = Int(v, "yview", view.yview, w);
    view.wview = Int(v, "wview", view.wview, w);
    view.hview = Int(v, "hview", view.hview, w);
    view.xport = Int(v, "xport", view.xport, w);
    view.yport = Int(v, "yport", view.yport, w);
    // Port width and height default to the view width and height just read, not to their own
    // initial values.
    view.wport = Int(v, "wport", view.wview, w);
    view.hport = Int(v, "hport", view.hview, w);
    view.hborder = Int(v, "hborder", view.hborder, w);
    view.vborder = Int(v, "vborder", view.vborder, w);
    view.hspeed = Int(v, "hspeed", view.hspeed, w);
    view.vspeed = Int(v, "vspeed", view.vspeed, w);
    view.object = Ref(kRefObject, v, "follow", -1, w);
  }
  const Json& instances = list_of("instances");
  for (std::size_t i = 0; i < instances.size(); ++i) {
    const Json& in = instances[i];
    const std::string w = where + ".instances[" + std::to_string(i) + "]";
    if (!IsObject(in, w)) continue;
    CheckKeys(in, {"object", "x", "y", "id", "code", "code_file"}, w);
    PackInstance inst;
    // An instance without an object is reported but still placed, with object 0.
    if (!Has(in, "object")) Error(w + ".object", "every instance needs an object");
    inst.object = Ref(kRefObject, in, "object", 0, w);
    inst.x = Int(in, "x", 0, w);
    inst.y = Int(in, "y", 0, w);
    // Without an id the instance takes the next number after the highest seen. next_instance is
    // shared across rooms, so ids stay unique in the whole game.
    inst.id = Has(in, "id") ? Int(in, "id", 0, w) : ++next_instance;
    inst.creation_code = Code(in, w, "code_file");
    room.instances.push_back(std::move(inst));
  }
  const Json& tiles = list_of("tiles");
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const Json& t = tiles[i];
    const std::string w = where + ".tiles[" + std::to_string(i) + "]";
    if (!IsObject(t, w)) continue;
    CheckKeys(t, {"background", "x", "y", "left", "top", "width", "height", "depth", "id"}, w);
    PackTile tile;
    if (!Has(t, "background")) Error(w + ".background", "every tile needs a background");
    tile.background = Ref(kRefBackground, t, "background", -1, w);
    // The tile's default size comes from its background's size. A reference out of range leaves 0
    // by 0.
    std::int32_t bw = 0, bh = 0;
    if (tile.background >= 0 &&
        static_cast<std::size_t>(tile.background) < background_sizes_.size())
      std::tie(bw, bh) = background_sizes_[static_cast<std::size_t>(tile.background)];
    tile.x = Int(t, "x", 0, w);
    tile.y = Int(t, "y", 0, w);
    tile.left = Int(t, "left", 0, w);
    tile.top = Int(t, "top", 0, w);
    // Example: a 64 by 32 background with left 16 and top 8 gives a default tile of 48 by 24.
    tile.width = Int(t, "width", bw - tile.left, w);
    tile.height = Int(t, "height", bh - tile.top, w);
    tile.depth = Int(t, "depth", 1000000, w);
    tile.id = Has(t, "id") ? Int(t, "id", 0, w) : ++next_tile;
    room.tiles.push_back(tile);
  }
  return room;
}

// Reads every room after a first pass that finds the highest given instance and tile ids in all
// rooms.
void ProjectReader::ReadRooms() {
  if (!Has(manifest_, "rooms") || !manifest_["rooms"].is_array()) return;
  const Json& list = manifest_["rooms"];
  // Ids that are not given follow the highest given one.
  std::int32_t max_instance = 100000, max_tile = 10000000;
  for (const Json& r : list) {
    if (!r.is_object()) continue;
    for (const char* key : {"instances", "tiles"}) {
      if (!Has(r, key) || !r[key].is_array()) continue;
      for (const Json& item : r[key])
        if (Has(item, "id") && item["id"].is_number_integer()) {
          const auto id = item["id"].get<std::int64_t>();
          std::int32_t& top = std::string(key) == "instances" ? max_instance : max_tile;
          // The top only rises, and ids above INT32_MAX are left out of it.
          if (id > top && id <= INT32_MAX) top = static_cast<std::int32_t>(id);
        }
    }
  }
  std::int32_t next_instance = max_instance, next_tile = max_tile;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& r = list[i];
    const std::string where = "rooms[" + std::to_string(i) + "]";
    if (r.is_null() || !IsObject(r, where)) {
      game_.AddEmptySlot(GameSection::Rooms);
      continue;
    }
    AddRoom(game_, names_[kRefRoom][i], Room(r, where, next_instance, next_tile));
  }
  // After all rooms, the last ids default to the last id handed out, or to the highest given one.
  game_.last_instance_id = Int(manifest_, "last_instance_id", next_instance, "(top)");
  game_.last_tile_id = Int(manifest_, "last_tile_id", next_tile, "(top)");
}

// Fills room_order from the "room_order" list, or with every named room when that list is absent.
void ProjectReader::ReadRoomOrder() {
  game_.room_order.clear();
  if (Has(manifest_, "room_order")) {
    const Json& order = manifest_["room_order"];
    if (!order.is_array()) Error("room_order", "expected a list of rooms");
    for (std::size_t i = 0; order.is_array() && i < order.size(); ++i) {
      std::int32_t room = -1;
      std::string message;
      if (!RefValue(kRefRoom, order[i], room, message))
        Error("room_order[" + std::to_string(i) + "]", message);
      // A reference that fails is reported and still stored as -1, so later entries keep their
      // positions.
      game_.room_order.push_back(room);
    }
  } else {
    // Every room, in the order of the list.
    for (std::size_t i = 0; i < names_[kRefRoom].size(); ++i)
      if (!names_[kRefRoom][i].empty()) game_.room_order.push_back(static_cast<std::int32_t>(i));
  }
  // An empty order is an error, whether it came from the list or from having no rooms.
  if (game_.room_order.empty()) Error("rooms", "a game needs at least one room");
}

// Each field defaults to the value already in game_information, so only keys that are given change
// it.
void ProjectReader::ReadGameInformation() {
  if (!Has(manifest_, "game_information")) return;
  const Json& g = manifest_["game_information"];
  const std::string w = "game_information";
  if (!IsObject(g, w)) return;
  CheckKeys(g,
            {"background_color", "show_inside", "caption", "left", "top", "width", "height",
             "show_border", "sizeable", "stay_on_top", "pause_game", "text", "text_file"},
            w);
  RGameInformationRecord& info = game_.game_information;
  info.background_color = Color(g, "background_color", info.background_color, w);
  info.show_inside = Bool(g, "show_inside", info.show_inside, w);
  info.caption = Text(g, "caption", info.caption, w);
  info.left = Int(g, "left", info.left, w);
  info.top = Int(g, "top", info.top, w);
  info.width = Int(g, "width", info.width, w);
  info.height = Int(g, "height", info.height, w);
  info.show_border = Bool(g, "show_border", info.show_border, w);
  info.sizeable = Bool(g, "sizeable", info.sizeable, w);
  info.stay_on_top = Bool(g, "stay_on_top", info.stay_on_top, w);
  info.pause_game = Bool(g, "pause_game", info.pause_game, w);
  info.text = Text(g, "text", info.text, w);
  // A text_file is read after "text", so its contents replace any inline text.
  if (Has(g, "text_file")) ReadText(Text(g, "text_file", "", w), info.text, w + ".text_file");
}
