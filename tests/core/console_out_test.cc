#include "core/console_out.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_platform.h"

namespace zqt {
namespace {

using testing::Rig;

// A formatted text reaches the console whole whatever its length, up to the
// 4095 bytes one call writes.
TEST(Outf, WritesTextsOfEveryLengthUpToItsLimit) {
  for (std::size_t length : {0u, 1u, 255u, 256u, 300u, 4095u, 4096u, 9000u}) {
    Rig rig;
    std::string text(length, 'x');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
    outf(rig.st, "%s", text.c_str());
    EXPECT_EQ(rig.console.text, text.substr(0, 4095)) << "length " << length;
  }
}

}  // namespace
}  // namespace zqt
