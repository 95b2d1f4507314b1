// RValue: the one value type of game code, and RString, the immutable,
// shared byte string it carries. Copying a value never copies string bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

// An immutable byte string (8-bit characters, any byte, any length) shared by
// reference count. The empty string holds no buffer. Not thread-safe: game
// code runs on one thread.
class RString {
 public:
  RString() noexcept = default;
  RString(std::string_view text) { Assign(text.data(), text.size()); }
  RString(const char* text) { Assign(text, std::strlen(text)); }
  RString(const std::string& text) { Assign(text.data(), text.size()); }
  RString(const RString& other) noexcept : rep_(other.rep_) {
    if (rep_) ++rep_->refs;
  }
  RString(RString&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)) {}
  RString& operator=(const RString& other) noexcept {
    if (other.rep_) ++other.rep_->refs;
    Release();
    rep_ = other.rep_;
    return *this;
  }
  RString& operator=(RString&& other) noexcept {
    if (this != &other) {
      Release();
      rep_ = std::exchange(other.rep_, nullptr);
    }
    return *this;
  }
  ~RString() { Release(); }

  std::size_t size() const noexcept { return rep_ ? rep_->size : 0; }
  bool empty() const noexcept { return size() == 0; }
  const char* data() const noexcept { return rep_ ? rep_->bytes() : ""; }
  std::string_view view() const noexcept { return {data(), size()}; }
  operator std::string_view() const noexcept { return view(); }
  std::string str() const { return std::string(view()); }
  char operator[](std::size_t i) const noexcept { return data()[i]; }

  // A new string of n bytes written by fill(char* bytes); one allocation.
  template <class Fill>
  static RString Build(std::size_t n, Fill&& fill) {
    RString s;
    if (n == 0) return s;
    s.Allocate(n);
    fill(s.rep_->bytes());
    return s;
  }
  static RString Concat(std::string_view a, std::string_view b) {
    return Build(a.size() + b.size(), [&](char* out) {
      if (!a.empty()) std::memcpy(out, a.data(), a.size());
      if (!b.empty()) std::memcpy(out + a.size(), b.data(), b.size());
    });
  }

  friend bool operator==(const RString& a, const RString& b) noexcept {
    return a.rep_ == b.rep_ || a.view() == b.view();
  }
  friend bool operator==(const RString& a, std::string_view b) noexcept { return a.view() == b; }

 private:
  struct Rep {
    std::size_t size;
    std::uint32_t refs;
    char* bytes() noexcept { return reinterpret_cast<char*>(this + 1); }
  };
  // Allocates an uninitialised buffer of n > 0 bytes, zero-terminated.
  void Allocate(std::size_t n) {
    void* mem = ::operator new(sizeof(Rep) + n + 1);
    rep_ = new (mem) Rep{n, 1};
    rep_->bytes()[n] = '\0';
  }
  void Assign(const char* text, std::size_t n) {
    if (n == 0) return;
    Allocate(n);
    std::memcpy(rep_->bytes(), text, n);
  }
  void Release() noexcept {
    if (rep_ && --rep_->refs == 0) ::operator delete(rep_);
    rep_ = nullptr;
  }
  Rep* rep_ = nullptr;
};

enum : std::int32_t { VALUE_REAL = 0, VALUE_STRING = 1 };

// A script value: kind 0 is a real, kind 1 a string. The field the kind does
// not name is 0 (for a string) or empty (for a real). A fresh value is real 0.
struct RValue {
  std::int32_t kind = VALUE_REAL;
  double real = 0.0;
  RString str;

  RValue() noexcept = default;
  static RValue Real(double v) noexcept {
    RValue r;
    r.real = v;
    return r;
  }
  static RValue String(RString s) noexcept {
    RValue r;
    r.kind = VALUE_STRING;
    r.str = std::move(s);
    return r;
  }
  static RValue String(std::string_view s) { return String(RString(s)); }
  static RValue String(const char* s) { return String(RString(s)); }
  static RValue String(const std::string& s) { return String(RString(s)); }

  bool IsString() const noexcept { return kind == VALUE_STRING; }
  bool IsReal() const noexcept { return kind != VALUE_STRING; }
  void SetReal(double v) noexcept {
    kind = VALUE_REAL;
    real = v;
    str = RString();
  }
  void SetString(RString s) noexcept {
    kind = VALUE_STRING;
    real = 0.0;
    str = std::move(s);
  }
};

static_assert(sizeof(RString) == sizeof(void*), "RString is one pointer");
static_assert(sizeof(RValue) <= 24, "RValue stays small: kind, real, string pointer");
