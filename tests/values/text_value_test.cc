// Which defines the text evaluator may write straight into their register:
// one that did so while a later piece reads the register, or while a later
// piece can still fail, would leave the register changed where the run by
// text leaves it whole.
#include "values/text_value.h"

#include <gtest/gtest.h>

namespace zqt {
namespace {

TEST(TextValue, WritesInPlaceOnlyWhenNoLaterPieceReadsTheTargetOrCanFail) {
  struct Case {
    const char* source;
    bool plain;
    bool in_place;  // into $1
  } cases[] = {
      {"$1 + \"X\"", true, true},            // the first piece is the register itself
      {"$1 L#2", true, true},                // only the first piece can fail
      {"$2 + #1", true, true},               //
      {"\"X\" + $1", true, false},           // a later piece reads the register
      {"$2 + $1 R3", true, false},           //
      {"$2 + $3 L#1", true, false},          // a later count may read -1
      {"$2 + $3 L4294967295", true, false},  // a count of -1 in digits
      {"$2 + $3 M2,#1", true, false},        //
      {"$2 + $3 M2,3", true, true},          //
      {"$2 + A(1)", false, false},           // a field: the general way
      {"$2 + #1 + 1", false, true},          // a number chain: the general way
      {"$2 + $3 Lx", false, true},           // a malformed count prints
  };
  for (const Case& c : cases) {
    CodeSpace space;
    std::uint32_t at = space.compile_alpha(c.source);
    EXPECT_EQ(is_plain_text(space.view(), at), c.plain) << c.source;
    if (c.plain) {
      EXPECT_EQ(writes_in_place(space.view(), at, 1), c.in_place) << c.source;
    }
  }
}

}  // namespace
}  // namespace zqt
