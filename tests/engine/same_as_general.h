// Runs a script twice on fresh rigs, from its lines' instructions and from
// their general forms, and expects the same of both runs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/loop.h"
#include "fakes/fake_platform.h"

namespace zqt::testing {

// `prepare`, when given, sets up each rig's fakes before the script loads
// (files that exist, reads or writes that fail).
inline void expect_same_as_general(const std::string& text, void (*prepare)(Rig&) = nullptr) {
  Rig specialised;
  Rig general;
  if (prepare != nullptr) {
    prepare(specialised);
    prepare(general);
  }
  specialised.load(text);
  general.load(text);
  general.st.compiled.set_general_only(true);
  EXPECT_EQ(specialised.run(), general.run()) << text;
  EXPECT_EQ(specialised.console.text, general.console.text) << text;
  EXPECT_EQ(specialised.console.notices, general.console.notices) << text;
  EXPECT_TRUE(std::equal(specialised.st.regs.num.begin(), specialised.st.regs.num.begin() + kRegisterCount,
                         general.st.regs.num.begin()))
      << text;
  EXPECT_EQ(specialised.st.regs.str, general.st.regs.str) << text;
  // Record files: their bytes, the calls that made them, where each stands.
  EXPECT_EQ(specialised.files.contents, general.files.contents) << text;
  EXPECT_EQ(specialised.files.reads, general.files.reads) << text;
  EXPECT_EQ(specialised.files.writes, general.files.writes) << text;
  for (std::size_t i = 0; i < specialised.st.records.size(); ++i) {
    EXPECT_EQ(specialised.st.records[i].rec_pos, general.st.records[i].rec_pos) << text << " file " << i;
  }
}

}  // namespace zqt::testing
