// The string form shared by every container: a stream of the container's
// tag and body, as hexadecimal text. Internal to the data structures.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "code/Variable_Class.h"
#include "code/Variable_Value.h"
#include "data/Support_Stream.h"

// The smallest stored value: kind, double and an empty string's length.
inline constexpr std::size_t kStoredValueMinBytes = 4 + 8 + 4;

template <class T>
std::string WriteStringForm(const T& container) {
  CStream stream;
  stream.WriteInt(T::kTag);
  container.WriteBody(stream);
  return stream.ToHexText();
}

// Decodes the text into a fresh container and moves it into the target only
// when the tag matches and the whole body was sound. Nothing escapes: a bad
// hex pair, a truncated body, an oversized count or a failed allocation all
// leave the target unchanged and give false.
template <class T>
bool ReadStringForm(T& target, std::string_view text) {
  try {
    CStream stream;
    stream.FromHexText(text);
    if (stream.Remaining() < 4 || stream.ReadInt() != T::kTag) return false;
    T fresh;
    fresh.ReadBody(stream);
    target = std::move(fresh);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
