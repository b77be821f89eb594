// Runs a script twice on fresh rigs, from its decoded lines and by the
// handlers on the lines' text, and expects the same of both runs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/loop.h"
#include "fakes/fake_platform.h"

namespace zqt::testing {

inline void expect_same_as_by_text(const std::string& text) {
  Rig decoded;
  decoded.load(text);
  Rig by_text;
  by_text.load(text);
  EXPECT_EQ(decoded.run(), run_by_text(by_text.st)) << text;
  EXPECT_EQ(decoded.console.text, by_text.console.text) << text;
  EXPECT_EQ(decoded.st.regs.num, by_text.st.regs.num) << text;
  EXPECT_EQ(decoded.st.regs.str, by_text.st.regs.str) << text;
}

}  // namespace zqt::testing
