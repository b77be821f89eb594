#include "check/static_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_platform.h"

namespace zqt {
namespace {

struct Expected {
  std::size_t line;
  Severity severity;
  const char* fragment;  // a part of the finding's text
};

std::string show(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& f : findings)
    text += std::to_string(f.line) + ": " + severity_name(f.severity) + ": " + f.text + "\n";
  return text;
}

// The findings are the expected ones, in their order.
bool same_findings(const std::vector<Finding>& found, const std::vector<Expected>& expected) {
  if (found.size() != expected.size()) return false;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i].line != expected[i].line || found[i].severity != expected[i].severity ||
        found[i].text.find(expected[i].fragment) == std::string::npos)
      return false;
  }
  return true;
}

// One faulty line (or a faultless form) per row, in a script that is
// otherwise sound: exactly the expected findings, in line order.
TEST(StaticCheck, FaultyLines) {
  const std::string long_text(200, 'a');
  const std::string fitting_text(194, 'a');  // P, two quotes, CR LF: 199 bytes
  const struct {
    std::string script;
    std::vector<Expected> expected;
  } rows[] = {
      {"\tE\r\nE\r\n", {{1, Severity::kError, "starts with a TAB"}}},
      {"g.L\r\nE\r\n.L\r\nE\r\n", {{1, Severity::kError, "starts with \"g\", which is no command"}}},
      {"G.NOPE\r\n", {{1, Severity::kError, "no label line defines .NOPE: running the line ends the run"}}},
      {"G#1 = 1 .NOPE\r\nE\r\n",
       {{1, Severity::kError, "no label line defines .NOPE: when the condition holds"}}},
      {"S.done\r\nE\r\n.DONE\r\nQ\r\n", {{1, Severity::kError, "the label line .DONE differs only in case"}}},
      {"G#1 = 1\r\nE\r\n", {{1, Severity::kError, "names no label"}}},
      {".A\r\nE\r\n.A\r\nE\r\n",
       {{3, Severity::kWarning,
         ".A is defined again: every branch and call goes to the "
         "first one, on line 1"}}},
      {"P\"" + long_text + "\"\r\nE\r\n",
       {{1, Severity::kError, "the line has 205 bytes with its line end"}}},
      {"P\"" + fitting_text + "\"\r\nE\r\n", {}},
      {" " + long_text + long_text + "\r\nE\r\n", {}},  // a comment of any length does nothing
      {"P\"abc\r\nE\r\n", {{1, Severity::kError, "a quoted text has no closing quote"}}},
      {"D$1 = $2 + \"abc\r\nE\r\n", {{1, Severity::kError, "a quoted text has no closing quote"}}},
      {"G#1 >= 2 .L\r\nE\r\n.L\r\nE\r\n",
       {{1, Severity::kError, "the operator '>=' is none a condition knows"}}},
      {"Q$1 =< \"A\"\r\nE\r\n", {{1, Severity::kError, "the operator '=<' is none a condition knows"}}},
      {"G#1 = $1 .L\r\nE\r\n.L\r\nE\r\n", {{1, Severity::kError, "compares a number with a text"}}},
      {"G\"A B\" = $1 .L\r\nE\r\n.L\r\nE\r\n",
       {{1, Severity::kError, "left operand ends at its first blank"}}},
      {"R A\r\nE\r\n", {{1, Severity::kError, "default value record, which is not implemented"}}},
      {"R$\r\nE\r\n", {{1, Severity::kError, "R$ asks for a register record"}}},
      {"L\r\nE\r\n", {{1, Severity::kError, "lookup command L is not implemented"}}},
      {"H=1\r\nE\r\n", {{1, Severity::kError, "a file position is H, a file letter"}}},
      {"HA=\"1\"\r\nE\r\n", {{1, Severity::kError, "record number of the file position is a text"}}},
      {"D#1 = \"one\"\r\nE\r\n", {{1, Severity::kError, "the define sets a number to a text"}}},
      {"D$1 = #1\r\nE\r\n", {{1, Severity::kError, "the define sets a text to a number"}}},
      {"D#1 2\r\nE\r\n", {{1, Severity::kError, "the define has no '='"}}},
      {"C$1 = $2\r\nE\r\n", {{1, Severity::kError, "both a text"}}},
      {"C#1 = 2\r\nE\r\n", {{1, Severity::kError, "both a number"}}},
      {"P\"R\" + #1 + \" \"\r\nE\r\n", {{1, Severity::kError, "a chain groups from the right"}}},
      {"P$1M2\r\nE\r\n", {{1, Severity::kError, "a middle copy (M) has no ','"}}},
      {"PA(3\r\nE\r\n", {{1, Severity::kError, "a record number's '(' has no ')'"}}},
      {"P\"at 12:00\"\r\nE\r\n", {{1, Severity::kError, "the ':' at column 8 lies inside a quoted text"}}},
      {"XM,\"AT;Z\"\r\nE\r\n", {{1, Severity::kError, "the ';' at column 7 lies inside a quoted text"}}},
      {"XM,#1\r\nE\r\n",
       {{1, Severity::kError, "a transmit sends only a text, and its operand is a number"}}},
      {"XM\"AT\"\r\nE\r\n", {{1, Severity::kError, "a transmit needs a ','"}}},
      {"G$0 = \"U.#\" .OK\r\nE\r\n.OK\r\nE\r\n",
       {{1, Severity::kError, "the '.' at column 9 lies inside a quoted text, but it ends the condition"}}},
      {"G\"A.B\" <> $1 .OK\r\nE\r\n.OK\r\nE\r\n",
       {{1, Severity::kWarning, "the '.' at column 4 lies inside a quoted text"},
        {1, Severity::kError, "no label line defines .B\""}}},
      {"G .L\r\nE\r\n.L\r\nE\r\n", {{1, Severity::kWarning, "the condition has no operands"}}},
      // The end of the script.
      {"P\"x\"\r\n", {{1, Severity::kWarning, "the last line that does something and it is no E"}}},
      {"P\"x\"\r\n Z comment\r\n", {{1, Severity::kWarning, "it is no E"}}},
      {"G.M\r\n.L\r\nQ\r\n.M\r\nS.L\r\n", {{5, Severity::kWarning, "it is no E"}}},  // the call comes back
      {"", {{1, Severity::kWarning, "no line does anything"}}},
      {".L\r\nP\"x\"\r\nG.L\r\n", {}},
      {"P\"x\"\r\nQ\r\n", {}},
      {"P\"x\"\r\n\x1a", {}},
      {"P\"x\"\r\nE", {}},
      // Lines that no run reaches are said once and checked, their faults as
      // warnings; a label line can be reached.
      {"E\r\nK\r\nP\"abc\r\n",
       {{2, Severity::kWarning,
         "no run reaches this line, nor the lines after it up to the next label line: "
         "line 1 never goes on"},
        {2, Severity::kWarning, "starts with \"K\""},
        {3, Severity::kWarning, "a quoted text has no closing quote"}}},
      {"G.L\r\nK\r\n.L\r\nE\r\n",
       {{2, Severity::kWarning, "line 1 never goes on"}, {2, Severity::kWarning, "starts with \"K\""}}},
      {"E\r\n.L\r\nK\r\n", {{3, Severity::kError, "starts with \"K\""}}},
      // Behind a line that always fails, every line is checked as it runs
      // once that line is mended: four faults, four findings in one round.
      {"P\"start\"\r\nD $1 = $0\r\nG$0 <> \"SN######\" .BAD\r\nK\r\nG.LOPP\r\n.LOOP\r\nE\r\n.BAD\r\nE\r\n",
       {{2, Severity::kError, "a blank follows D, so the define has no target"},
        {3, Severity::kWarning, "the pattern character '#' in \"SN######\" is compared as itself by '<>'"},
        {4, Severity::kError, "starts with \"K\""},
        {5, Severity::kError, "no label line defines .LOPP (did you mean .LOOP?)"}}},
      // Patterns match with '=' only.
      {"G$0 < \"A?\" .L\r\nE\r\n.L\r\nE\r\n",
       {{1, Severity::kWarning, "'?' in \"A?\" is compared as itself by '<'"}}},
      {"Q$1 => \"@\"\r\nE\r\n", {{1, Severity::kWarning, "'@' in \"@\" is compared as itself by '=>'"}}},
      {"G$0 <> $1 .L\r\nE\r\n.L\r\nE\r\n", {}},
      {"G\"#\" <> $1 .L\r\nE\r\n.L\r\nE\r\n", {}},  // only the right side is a pattern
      // A slip in a label's name: the nearest defined one, if one is near.
      {"G.LOPP\r\n.LOOP\r\nE\r\n", {{1, Severity::kError, ".LOPP (did you mean .LOOP?)"}}},
      {"G.OLOP\r\n.LOOP\r\nE\r\n", {{1, Severity::kError, ".OLOP (did you mean .LOOP?)"}}},
      {"G.DONE\r\n.LOOP\r\nE\r\n", {{1, Severity::kError, "no label line defines .DONE: running"}}},
      {"G.B\r\n.A\r\nE\r\n", {{1, Severity::kError, "no label line defines .B: running"}}},
      // A blank between the command letter and its operands.
      {"D $1 = $2\r\nE\r\n",
       {{1, Severity::kError,
         "a blank follows D, so the define has no target: "
         "running the line ends the run (\"Invalid Define Move/Copy\"); "
         "the target follows the letter directly (D$1 = $2)"}}},
      {"C #1 = $0\r\nE\r\n",
       {{1, Severity::kWarning,
         "a blank follows C, so the convert has no target and "
         "the line does nothing; the target follows the letter "
         "directly (C#1 = $0)"}}},
      // Directives and comments.
      {":STEP+\r\n: note\r\n Z\r\nZ\r\nE\r\n", {}},
  };
  for (const auto& row : rows) {
    std::vector<Finding> found = check_script(row.script.data(), row.script.size());
    EXPECT_TRUE(same_findings(found, row.expected)) << "script:\n"
                                                    << row.script << "\nfound:\n"
                                                    << show(found);
  }
}

// A sound script with every kind of line gives nothing.
TEST(StaticCheck, SoundScriptHasNoFinding) {
  const std::string script =
      " A sound script\r\n"
      "OA(10,20)\r\n"
      "D#1 = 0\r\n"
      "D$1 = \"ABC\" : a comment after the operand\r\n"
      ".LOOP\r\n"
      "D#1 = #1 + 1\r\n"
      "C$2 = #1\r\n"
      "C#2 = $2\r\n"
      "P\"try \" + $2\r\n"
      "XM,\"AT\" + $2\r\n"
      "S.SUB\r\n"
      "G#1 < 3 .LOOP\r\n"
      "G$1 = \"A##\" .DONE\r\n"
      "HA=0\r\n"
      "RA\r\n"
      "E\r\n"
      ".SUB\r\n"
      "Q#1 = 2\r\n"
      "Q\r\n"
      ".DONE\r\n"
      "\x1a";
  std::vector<Finding> found = check_script(script.data(), script.size());
  EXPECT_TRUE(found.empty()) << show(found);
}

// The warning that a run passes the last line that does something belongs
// to that line: it comes before the findings of the label lines after it,
// whether few of them are held back until the end or so many that they are
// checked again.
TEST(StaticCheck, FindingsComeInLineOrderHoweverManyFollowTheLastLine) {
  for (std::size_t labels : {std::size_t{2}, std::size_t{3000}}) {
    std::string script = "P\"x\"\r\n";
    std::string tail;
    for (std::size_t i = 0; i < labels; ++i) tail += ".A\r\n";
    script += tail + "P\"y\"\r\n" + tail;
    std::vector<Expected> expected;
    const std::size_t second_print = labels + 2;
    for (std::size_t line = 3; line < second_print; ++line)
      expected.push_back({line, Severity::kWarning, ".A is"});
    expected.push_back({second_print, Severity::kWarning, "the last line that does something"});
    for (std::size_t line = second_print + 1; line <= second_print + labels; ++line)
      expected.push_back({line, Severity::kWarning, "on line 2, never to this one"});
    std::vector<Finding> found = check_script(script.data(), script.size());
    EXPECT_TRUE(same_findings(found, expected)) << labels << " label lines; found:\n"
                                                << show(found).substr(0, 4000);
  }
}

// A script cannot drive the terminal that shows its findings: an ESC that
// would set the title, or erase the finding lines above, is shown as \x1B.
TEST(StaticCheck, ScriptTextIsShownNeverObeyed) {
  testing::MemoryFiles files;
  testing::FakeConsole console;
  testing::FakeClock clock;
  files.contents["T.ZQT"] =
      "G.AB\x1b]0;PWNED\x07"
      "CD\r\n\x1b[2K\x1b[1A\r\nE\r\n";
  Options options;
  options.check = true;
  options.positional = {"T.ZQT"};
  EXPECT_EQ(run_check(files, console, clock, options), 1);
  ASSERT_FALSE(console.diagnostics.empty());
  EXPECT_NE(console.diagnostics[0].find(".AB\\x1B]0;PWNED\\x07CD"), std::string::npos)
      << console.diagnostics[0];
  for (const std::string& line : console.diagnostics) EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
}

}  // namespace
}  // namespace zqt
