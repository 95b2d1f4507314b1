/*
 * Checks RValue basics: a default value is real 0 with an empty string, copies share one string
 * buffer and keep it when the original changes, and RString::Concat keeps embedded NUL bytes and
 * terminates its result.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "code/Variable_Value.h"

namespace {

TEST(Value, FreshValueIsRealZeroAndCopiesShareStringBytes) {
  const RValue fresh;
  EXPECT_EQ(fresh.kind, VALUE_REAL);
  EXPECT_EQ(fresh.real, 0.0);
  EXPECT_TRUE(fresh.str.empty());

  const std::string bytes("x\0y\xff", 4);
  RValue a = RValue::String(bytes);
  RValue b = a;
  EXPECT_EQ(b.str.data(), a.str.data());  // no bytes copied
  EXPECT_EQ(b.str.view(), bytes);
  a.SetReal(2);  // the copy keeps its string
  EXPECT_TRUE(a.str.empty());
  EXPECT_EQ(b.str.view(), bytes);
  RValue c = std::move(b);
  EXPECT_EQ(c.str.view(), bytes);
  EXPECT_EQ(RString::Concat("ab", std::string_view("\0c", 2)).view(), std::string_view("ab\0c", 4));
  EXPECT_EQ(RString::Concat("", "").data()[0], '\0');
}

}  // namespace
