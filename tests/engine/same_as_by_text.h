// Runs a script twice on fresh rigs, from its decoded lines and by the
// handlers on the lines' text, and expects the same of both runs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/loop.h"
#include "fakes/fake_platform.h"

namespace zqt::testing {

// `prepare`, when given, sets up each rig's fakes before the script loads
// (files that exist, reads or writes that fail).
inline void expect_same_as_by_text(const std::string& text, void (*prepare)(Rig&) = nullptr) {
  Rig decoded;
  Rig by_text;
  if (prepare != nullptr) {
    prepare(decoded);
    prepare(by_text);
  }
  decoded.load(text);
  by_text.load(text);
  EXPECT_EQ(decoded.run(), run_by_text(by_text.st)) << text;
  EXPECT_EQ(decoded.console.text, by_text.console.text) << text;
  EXPECT_EQ(decoded.console.notices, by_text.console.notices) << text;
  EXPECT_EQ(decoded.st.regs.num, by_text.st.regs.num) << text;
  EXPECT_EQ(decoded.st.regs.str, by_text.st.regs.str) << text;
  // Record files: their bytes, the calls that made them, where each stands.
  EXPECT_EQ(decoded.files.contents, by_text.files.contents) << text;
  EXPECT_EQ(decoded.files.reads, by_text.files.reads) << text;
  EXPECT_EQ(decoded.files.writes, by_text.files.writes) << text;
  for (std::size_t i = 0; i < decoded.st.records.size(); ++i) {
    EXPECT_EQ(decoded.st.records[i].rec_pos, by_text.st.records[i].rec_pos) << text << " file " << i;
  }
}

}  // namespace zqt::testing
