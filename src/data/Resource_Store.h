// Resource stores: one table of slots per resource kind, indexed by resource
// index, with a parallel table of names. A slot may be empty; the name of an
// index without a resource is "<undefined>"; names match exactly. Resources
// made while the game runs are appended and named "__new" + kind + index.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class ResourceKind { Object, Sprite, Sound, Background, Path, Font, TimeLine, Script, Room };
inline constexpr int kResourceKindCount = 9;

// "object", "sprite", ... as used in the names of resources made at run time.
const char* ResourceKindName(ResourceKind kind);

// What every store answers without knowing the resource's type. A store
// registers itself for its kind when constructed; a later store of the same
// kind (a test's own, say) takes over until it is destroyed, and then the
// earlier one answers again.
class CResourceStoreBase {
 public:
  explicit CResourceStoreBase(ResourceKind kind);
  virtual ~CResourceStoreBase();
  CResourceStoreBase(const CResourceStoreBase&) = delete;
  CResourceStoreBase& operator=(const CResourceStoreBase&) = delete;

  ResourceKind Kind() const { return kind_; }
  virtual int Count() const = 0;
  virtual bool Exists(int index) const = 0;
  virtual int IndexOf(std::string_view name) const = 0;
  // "<undefined>" for an index without a resource.
  virtual const std::string& Name(int index) const = 0;

 private:
  ResourceKind kind_;
  CResourceStoreBase* previous_;
};

// The lowest existing slot of that kind with exactly that name, else -1 (also
// when no store of that kind exists).
int FindResourceByName(ResourceKind kind, std::string_view name);
// The name of the resource at index, "<undefined>" when there is none (also
// when no store of that kind exists).
const std::string& ResourceName(ResourceKind kind, int index);
// Whether a store of that kind exists and has a resource at index.
bool ResourceExists(ResourceKind kind, int index);
// The registered store of a kind, or null.
CResourceStoreBase* ResourceStoreOf(ResourceKind kind);

template <class T>
class CResourceStore : public CResourceStoreBase {
 public:
  explicit CResourceStore(ResourceKind kind) : CResourceStoreBase(kind) {}

  // Frees every resource; the store has no slots afterwards.
  void Clear() {
    slots_.clear();
    names_.clear();
    ++version_;
  }
  // Changes whenever a slot's resource is put, taken or removed, so that a
  // resource looked up earlier can be known to be still the one in its slot.
  std::uint64_t Version() const { return version_; }
  int Count() const override { return static_cast<int>(slots_.size()); }
  bool Exists(int index) const override { return Get(index) != nullptr; }
  T* Get(int index) const {
    // One unsigned comparison, and no virtual call for the count.
    if (static_cast<std::size_t>(static_cast<unsigned>(index)) >= slots_.size()) return nullptr;
    return slots_[static_cast<std::size_t>(index)].get();
  }
  // "<undefined>" for an index without a resource.
  const std::string& Name(int index) const override {
    static const std::string kUndefined = "<undefined>";
    if (!Exists(index)) return kUndefined;
    return names_[static_cast<std::size_t>(index)];
  }
  int IndexOf(std::string_view name) const override {
    for (int i = 0; i < Count(); ++i)
      if (slots_[static_cast<std::size_t>(i)] && names_[static_cast<std::size_t>(i)] == name) return i;
    return -1;
  }
  // Puts a resource (or nothing) into slot index, growing the table as
  // needed; a negative index is ignored. Returns the stored pointer.
  T* Set(int index, std::string name, std::unique_ptr<T> resource) {
    if (index < 0) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    if (i >= slots_.size()) {
      slots_.resize(i + 1);
      names_.resize(i + 1);
    }
    slots_[i] = std::move(resource);
    names_[i] = resource_name_or_empty(std::move(name), slots_[i] != nullptr);
    ++version_;
    return slots_[i].get();
  }
  void SetName(int index, std::string name) {
    if (Exists(index)) names_[static_cast<std::size_t>(index)] = std::move(name);
  }
  // Appends a resource made at run time, named "__new" + kind + index.
  int Append(std::unique_ptr<T> resource) {
    const int index = Count();
    Set(index, std::string("__new") + ResourceKindName(Kind()) + std::to_string(index),
        std::move(resource));
    return index;
  }
  // Empties one slot and hands its resource over (null when there is none).
  std::unique_ptr<T> Take(int index) {
    if (!Exists(index)) return nullptr;
    names_[static_cast<std::size_t>(index)].clear();
    ++version_;
    return std::move(slots_[static_cast<std::size_t>(index)]);
  }
  // Empties one slot (the slot and the indices after it keep their places).
  void Remove(int index) {
    if (Exists(index)) {
      slots_[static_cast<std::size_t>(index)].reset();
      names_[static_cast<std::size_t>(index)].clear();
      ++version_;
    }
  }

 private:
  static std::string resource_name_or_empty(std::string name, bool present) {
    return present ? std::move(name) : std::string();
  }
  std::vector<std::unique_ptr<T>> slots_;
  std::vector<std::string> names_;
  std::uint64_t version_ = 0;
};
