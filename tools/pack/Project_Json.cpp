/*
 * Converts between game data and the project's JSON. Byte texts travel as JSON strings when they
 * are valid UTF-8 and as hex otherwise, and event type numbers map to names through one table.
 * Actions are read from a short form plus optional stored fields. ActionToJson writes a short
 * form, reads it back with ActionFromJson and adds only the stored fields that differ; the
 * kActionFields table drives both directions. Code texts switch between CR LF in the game and LF
 * in files, and SafeFileName turns resource names into file names.
 */
#include "pack/Project_Json.h"

#include <array>

namespace {

// Decodes each lead byte with its continuation bytes. For example, C3 A9 gives 0xE9, which is at
// least 0x80 and passes; C0 A9 gives 0x29, an overlong form, and fails.
bool ValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    std::uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    // i + extra is the index of the last continuation byte, so it must lie inside the string.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = code << 6 | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are
    // rejected by JSON libraries, so they go as hex.
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (code < kMin[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// The index is the event type number; EventTypeName and EventTypeFromName both depend on this
// order.
constexpr std::array<const char*, 11> kEventTypes = {"create",    "destroy",  "alarm",     "step",
                                                     "collision", "keyboard", "mouse",     "other",
                                                     "draw",      "keypress", "keyrelease"};

// Reads one stored field of an action from JSON; false when the type is wrong.
bool ReadInt(const Json& j, std::int32_t& out) {
  if (!j.is_number_integer()) return false;
  // Read as 64 bits first, so an out-of-range value is rejected instead of wrapping.
  const auto v = j.get<std::int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

bool ReadBool(const Json& j, bool& out) {
  if (!j.is_boolean()) return false;
  out = j.get<bool>();
  return true;
}

// Argument texts may be written as numbers for convenience.
bool ReadArgumentText(const Json& j, std::string& out) {
  if (j.is_number()) {
    // dump() keeps the number's JSON text, so 5 becomes "5" and 2.5 becomes "2.5".
    out = j.dump();
    return true;
  }
  return TextFromJson(j, out);
}

bool ReadTexts(const Json& j, std::vector<std::string>& out) {
  if (!j.is_array()) return false;
  // On failure, out holds the elements read before the bad one.
  out.clear();
  for (const Json& e : j) {
    std::string text;
    if (!ReadArgumentText(e, text)) return false;
    out.push_back(std::move(text));
  }
  return true;
}

bool ReadInts(const Json& j, std::vector<std::int32_t>& out) {
  if (!j.is_array()) return false;
  out.clear();
  for (const Json& e : j) {
    std::int32_t v = 0;
    if (!ReadInt(e, v)) return false;
    out.push_back(v);
  }
  return true;
}

Json TextsToJson(const std::vector<std::string>& texts) {
  Json a = Json::array();
  for (const std::string& t : texts) a.push_back(TextToJson(t));
  return a;
}

// The stored fields of an action by their JSON keys (applies_to aside,
// which needs object names).
struct RActionField {
  // read fails on a wrong JSON type, write turns the member back into JSON, and same compares the
  // member in two actions.
  const char* key;
  bool (*read)(const Json& j, PackAction& a);
  Json (*write)(const PackAction& a);
  bool (*same)(const PackAction& a, const PackAction& b);
};

// Each field gets three capture-less lambdas, which convert to RActionField's function pointers.
#define ACTION_FIELD(key, member, reader, writer)                                     \
  RActionField {                                                                      \
    key, [](const Json& j, PackAction& a) { return reader(j, a.member); },            \
        [](const PackAction& a) { return Json(writer(a.member)); },                   \
        [](const PackAction& a, const PackAction& b) { return a.member == b.member; } \
  }

// The identity writer, for members that Json holds directly.
template <class T>
const T& Same(const T& v) {
  return v;
}

// Json keeps insertion order, so this order sets the key order in ActionToJson's output;
// ActionFromJson applies the fields in the same order. The member code is keyed action_code so
// that it does not clash with the short form's "code".
const std::array<RActionField, 15> kActionFields = {
    ACTION_FIELD("version", version, ReadInt, Same),
    ACTION_FIELD("library_id", library_id, ReadInt, Same),
    ACTION_FIELD("action_id", action_id, ReadInt, Same),
    ACTION_FIELD("kind", kind, ReadInt, Same),
    ACTION_FIELD("may_be_relative", may_be_relative, ReadBool, Same),
    ACTION_FIELD("question", is_question, ReadBool, Same),
    ACTION_FIELD("may_apply_to", may_apply_to, ReadBool, Same),
    ACTION_FIELD("execution_kind", execution_kind, ReadInt, Same),
    ACTION_FIELD("function_name", function_name, TextFromJson, TextToJson),
    ACTION_FIELD("action_code", code, TextFromJson, TextToJson),
    ACTION_FIELD("argument_count", argument_count, ReadInt, Same),
    ACTION_FIELD("kinds", argument_kinds, ReadInts, Same),
    ACTION_FIELD("relative", relative, ReadBool, Same),
    ACTION_FIELD("arguments", argument_texts, ReadTexts, TextsToJson),
    ACTION_FIELD("not", is_not, ReadBool, Same),
};

#undef ACTION_FIELD

}  // namespace

// An invalid text becomes lowercase hex, two digits per byte; the byte 0xFF becomes "ff".
Json TextToJson(const std::string& text) {
  if (ValidUtf8(text)) return Json(text);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : text) {
    hex.push_back(kHex[c >> 4]);
    hex.push_back(kHex[c & 15]);
  }
  return Json{{"hex", hex}};
}

// The hex form needs exactly one key; upper- or lower-case digits are accepted, and an odd digit
// count fails.
bool TextFromJson(const Json& j, std::string& out) {
  if (j.is_string()) {
    out = j.get<std::string>();
    return true;
  }
  if (!j.is_object() || j.size() != 1 || !j.contains("hex") || !j["hex"].is_string()) return false;
  const std::string hex = j["hex"].get<std::string>();
  if (hex.size() % 2) return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // On a bad digit, out keeps the bytes decoded so far.
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

const char* EventTypeName(int type) {
  return type >= 0 && type < static_cast<int>(kEventTypes.size()) ? kEventTypes[type] : "";
}

int EventTypeFromName(std::string_view name) {
  // "step" and "ev_step" both give 3.
  if (name.substr(0, 3) == "ev_") name.remove_prefix(3);
  for (std::size_t i = 0; i < kEventTypes.size(); ++i)
    if (name == kEventTypes[i]) return static_cast<int>(i);
  return -1;
}

bool ActionFromJson(const Json& j, const RActionContext& context, PackAction& out,
                    std::string& message) {
  if (j.is_string()) {
    // A bare string is a code action.
    out = PackCodeAction(j.get<std::string>());
    return true;
  }
  if (!j.is_object()) {
    message = "an action is an object or a string of code";
    return false;
  }
  auto text_of = [&](const char* key, std::string& text) {
    if (ReadArgumentText(j[key], text)) return true;
    message = std::string(key) + ": expected a text";
    return false;
  };
  // The short keys are tested in this order, so an object with both "code" and "variable" is a
  // code action.
  std::string a, b;
  if (j.contains("code")) {
    if (!text_of("code", a)) return false;
    out = PackCodeAction(a);
  } else if (j.contains("file")) {
    if (!j["file"].is_string()) {
      message = "file: expected a file name";
      return false;
    }
    // With no read_file callback, or a callback that sets no message, the generic message is used.
    if (!context.read_file || !context.read_file(j["file"].get<std::string>(), a, message)) {
      if (message.empty()) message = "file: cannot be read";
      return false;
    }
    out = PackCodeAction(a);
  } else if (j.contains("variable")) {
    if (!text_of("variable", a)) return false;
    if (j.contains("value") && !text_of("value", b)) return false;
    // A variable given without a value is set to "0".
    if (!j.contains("value")) b = "0";
    out = PackVariableAction(a, b);
  } else if (j.contains("function")) {
    if (!text_of("function", a)) return false;
    std::vector<std::string> arguments;
    if (j.contains("arguments") && !ReadTexts(j["arguments"], arguments)) {
      message = "arguments: expected a list of texts";
      return false;
    }
    out = PackFunctionAction(a, arguments);
  } else if (j.contains("block")) {
    const Json& block = j["block"];
    // Json compared with a string literal is unequal for any non-string, so a non-string also
    // falls into the error.
    if (block != "start" && block != "end") {
      message = "block: expected \"start\" or \"end\"";
      return false;
    }
    // 1 and 2 match the kinds 1 and 2 that ActionToJson writes as "start" and "end".
    out = PackControlAction(block == "start" ? 1 : 2);
  } else if (j.contains("else")) {
    out = PackControlAction(3);
  } else if (j.contains("exit")) {
    out = PackControlAction(4);
  } else if (j.contains("repeat")) {
    if (!text_of("repeat", a)) return false;
    out = PackRepeatAction(a);
  } else {
    // An object with no short key starts as a default action, which the stored fields below then
    // fill in.
    out = PackAction{};
  }
  // Stored fields override what the short form set, so {"code": "x", "relative": true} is a
  // relative code action.
  for (const RActionField& field : kActionFields) {
    if (!j.contains(field.key)) continue;
    if (!field.read(j[field.key], out)) {
      message = std::string(field.key) + ": wrong type";
      return false;
    }
  }
  if (j.contains("applies_to")) {
    // The key is put in front of the callback's message; with no callback, message keeps whatever
    // it held.
    if (!context.applies_to || !context.applies_to(j["applies_to"], out.applies_to, message)) {
      message = "applies_to: " + message;
      return false;
    }
  }
  return true;
}

bool SameAction(const PackAction& a, const PackAction& b) {
  for (const RActionField& field : kActionFields)
    if (!field.same(a, b)) return false;
  return a.applies_to == b.applies_to;
}

Json ActionToJson(const PackAction& action, const std::function<Json(std::int32_t)>& object_ref) {
  const auto& texts = action.argument_texts;
  Json j = Json::object();
  // Only version 440 actions get a short key. Others start from an empty object, which reads back
  // as a default PackAction.
  if (action.version == 440) {
    switch (action.kind) {
      case 7:
        if (!texts.empty()) j["code"] = TextToJson(texts[0]);
        break;
      case 6:
        if (texts.size() >= 2) {
          j["variable"] = TextToJson(texts[0]);
          j["value"] = TextToJson(texts[1]);
        }
        break;
      case 0:
        // A function short form needs execution_kind 1; otherwise no short key is written.
        if (action.execution_kind == 1) {
          j["function"] = TextToJson(action.function_name);
          if (!texts.empty()) j["arguments"] = TextsToJson(texts);
        }
        break;
      case 1:
      case 2:
        j["block"] = action.kind == 1 ? "start" : "end";
        break;
      case 3:
        j["else"] = true;
        break;
      case 4:
        j["exit"] = true;
        break;
      case 5:
        if (!texts.empty()) j["repeat"] = TextToJson(texts[0]);
        break;
      default:
        break;
    }
  }
  // The draft is read back with an empty context, and each stored field that differs is added. For
  // example, a relative code action gets "relative": true beside "code", so the result reads back
  // equal under SameAction.
  PackAction got;
  std::string message;
  ActionFromJson(j, RActionContext{}, got, message);
  for (const RActionField& field : kActionFields)
    if (!field.same(action, got)) j[field.key] = field.write(action);
  // object_ref is called only when applies_to differs from what the short form gives.
  if (action.applies_to != got.applies_to) j["applies_to"] = object_ref(action.applies_to);
  return j;
}

std::string CodeFromFile(const std::string& file_text) {
  std::string code;
  code.reserve(file_text.size() + file_text.size() / 16);
  for (std::size_t i = 0; i < file_text.size(); ++i) {
    // Only a bare LF gains a CR, so "a\nb\r\nc" becomes "a\r\nb\r\nc".
    if (file_text[i] == '\n' && (i == 0 || file_text[i - 1] != '\r')) code.push_back('\r');
    code.push_back(file_text[i]);
  }
  return code;
}

bool CodeToFile(const std::string& code, std::string& file_text) {
  file_text.clear();
  for (std::size_t i = 0; i < code.size(); ++i)
    if (!(code[i] == '\r' && i + 1 < code.size() && code[i + 1] == '\n'))
      file_text.push_back(code[i]);
  // A bare LF in code would gain a CR on the way back. So "a\nb" fails, while "a\r\nb" passes as
  // "a\nb".
  return CodeFromFile(file_text) == code;
}

std::string SafeFileName(std::string_view name) {
  std::string out;
  for (char c : name) {
    // Each input character yields exactly one output character, up to 64.
    if (out.size() >= 64) break;
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || (c == '.' && !out.empty());
    out.push_back(keep ? c : '_');
  }
  // Only an empty input can leave out empty.
  if (out.empty()) out = "unnamed";
  return out;
}
