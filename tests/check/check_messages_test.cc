// The check's findings name the message a run ends with: running the line
// must print that very message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/static_check.h"
#include "fakes/fake_platform.h"

namespace zqt {
namespace {

// The message names a finding quotes: the texts inside ("...").
std::vector<std::string> quoted_names(const std::string& text) {
  std::vector<std::string> names;
  for (std::size_t at = text.find("(\""); at != std::string::npos; at = text.find("(\"", at + 1)) {
    std::size_t end = text.find("\")", at + 2);
    if (end == std::string::npos) break;
    names.push_back(text.substr(at + 2, end - at - 2));
  }
  return names;
}

// One script per finding that quotes a run message: its faulty line comes
// first, or its condition holds, so the run meets the fault.
TEST(CheckMessages, EachQuotedMessageIsWhatTheRunPrints) {
  const std::string scripts[] = {
      "\tE\r\nE\r\n",                                 // a TAB is no command
      "g\r\nE\r\n",                                   // a lower-case letter is no command
      "G.NOPE\r\nE\r\n",                              // the label is missing
      "S.NOPE\r\nE\r\n",                              // the call's label is missing
      "G#1 = 0 .NOPE\r\nE\r\n",                       // the label is missing when the condition holds
      "G#1 = 0\r\nE\r\n",                             // the condition names no label
      "G#1 = $1 .L\r\nE\r\n.L\r\nE\r\n",              // a branch compares two types
      "Q#1 = $1\r\nE\r\n",                            // a return compares two types
      "G#1 >= 0 .L\r\nE\r\n.L\r\nE\r\n",              // the operator is unknown
      "D $1 = $0\r\nE\r\n",                           // a blank after D: no target
      "D#1 2\r\nE\r\n",                               // a define without '='
      "C#1\r\nE\r\n",                                 // a convert without '='
      "D#1 = \"one\"\r\nE\r\n",                       // a define of two types
      "C$1 = $2\r\nE\r\n",                            // a convert of one type
      "PA(3\r\nE\r\n",                                // a record number without ')'
      "P\"R\" + #1 + \" \"\r\nE\r\n",                 // a number chain meets a text
      "P\"R\" + #1 / \" \"\r\nE\r\n",                 // a number chain divides by a text
      "XM\"AT\"\r\nE\r\n",                            // a transmit without ','
      "XM,#1\r\nE\r\n",                               // a transmit of a number
      "H=1\r\nE\r\n",                                 // a file position without a file letter
      "HA=\"1\"\r\nE\r\n",                            // a text as record number
      "L\r\nE\r\n",                                   // the lookup
      "P\"x\"\r\n",                                   // the run goes past the last line
      ".A\r\n",                                       // no line does anything
      "P\"" + std::string(200, 'a') + "\"\r\nE\r\n",  // the line does not fit
  };
  for (const std::string& script : scripts) {
    std::vector<std::string> names;
    for (const Finding& finding : check_script(script.data(), script.size())) {
      for (std::string& name : quoted_names(finding.text)) names.push_back(std::move(name));
    }
    ASSERT_FALSE(names.empty()) << "no finding quotes a message for:\n" << script;
    testing::Rig rig;
    rig.load(script);
    rig.keyboard.type("q");  // the key an abort waits for
    rig.run();
    for (const std::string& name : names) {
      EXPECT_NE(rig.console.text.find(name), std::string::npos)
          << "the check quotes \"" << name << "\" but the run prints:\n"
          << rig.console.text << "\nfor:\n"
          << script;
    }
  }
}

}  // namespace
}  // namespace zqt
