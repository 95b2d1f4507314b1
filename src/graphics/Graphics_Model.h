// Models: recorded lists of 3D drawing calls that games build, draw, save
// and load. A model is plain data: each entry is a kind (the recording
// function) and its ten values; this unit also reads and writes the model
// text file. Drawing a model lives with the 3D state (Graphics_3D).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The kinds of model entries, one per recording function.
enum EModelEntryKind : std::int32_t {
  kModelPrimitiveBegin = 0,
  kModelPrimitiveEnd = 1,
  kModelVertex = 2,
  kModelVertexColor = 3,
  kModelVertexTexture = 4,
  kModelVertexTextureColor = 5,
  kModelVertexNormal = 6,
  kModelVertexNormalColor = 7,
  kModelVertexNormalTexture = 8,
  kModelVertexNormalTextureColor = 9,
  kModelBlock = 10,
  kModelCylinder = 11,
  kModelCone = 12,
  kModelEllipsoid = 13,
  kModelWall = 14,
  kModelFloor = 15,
};
inline constexpr int kModelEntryKindLast = 15;
inline constexpr int kModelEntryValues = 10;

// The arguments of the recording function after the model index, in order,
// the rest 0. Integers and truth values are stored as the reals they round
// to.
struct RModelEntry {
  std::int32_t kind = 0;
  double values[kModelEntryValues] = {};
};

class C3D_Model {
 public:
  int Count() const { return static_cast<int>(entries_.size()); }
  const RModelEntry& Entry(int i) const { return entries_[static_cast<std::size_t>(i)]; }
  // Appends an entry; the values beyond those given are 0.
  void Add(std::int32_t kind, std::initializer_list<double> values) {
    Add(kind, values.begin(), static_cast<int>(values.size()));
  }
  void Add(std::int32_t kind, const double* values, int count);
  void Clear() { entries_.clear(); }

  // Reads the model text (the whole file). On success the model holds the
  // entries read; on any fault (wrong version, a count that is negative or
  // larger than the rest of the text could hold, a number that does not read,
  // a kind outside 0..15, a line left unfinished by the end of the text) the
  // model is left empty and false is returned.
  bool ReadText(std::string_view text);
  // The model text: "100", the count, then one line per entry, each line
  // ended by CR LF.
  std::string WriteText() const;

 private:
  std::vector<RModelEntry> entries_;
};

// The game's models by index; an empty slot is a destroyed model.
class CModelTable {
 public:
  // A new empty model in the first empty slot or a new one at the end.
  int Create();
  void Destroy(int index);
  // The model at index, or nullptr when the index names none.
  C3D_Model* Find(int index);
  // Destroys every model (the end of the game).
  void Clear();

 private:
  std::vector<std::unique_ptr<C3D_Model>> models_;
};
