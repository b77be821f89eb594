/*
 * Runs the command-line parser on short made-up command lines and compares the Options it fills
 * and the error text it returns. The tests reach the parser through parse(), which builds an
 * argument vector as main would receive it and hands back both results; an empty error means the
 * line was accepted. Whether tool options fit together is a second step, judged by
 * tool_option_error() on the Options already parsed.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/tool_modes.h"

namespace zqt {
namespace {

struct Parsed {
  Options options;
  std::string error;
};

// The program name goes in before a pointer is taken, because inserting can move the strings and
// leave earlier pointers dangling. The pointers lead into this function's own copy of the words,
// so they hold until it returns. The closing nullptr is not counted, as with main: for {"-h"} the
// count is 2 and the vector has three entries.
Parsed parse(std::vector<std::string> words) {
  words.insert(words.begin(), "zqt");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  Parsed p;
  p.error = parse_options(static_cast<int>(words.size()), argv.data(), p.options);
  return p;
}

TEST(Options, PositionalArgumentsFollowTheOptions) {
  // A lone "-" is an ordinary argument here, not an option.
  Parsed p = parse({"--no-status", "--log", "run.log", "T.ZQT", "-", "KEYS.TXT"});
  ASSERT_EQ(p.error, "");
  EXPECT_TRUE(p.options.no_status);
  EXPECT_EQ(p.options.log_path, "run.log");
  EXPECT_EQ(p.options.positional, (std::vector<std::string>{"T.ZQT", "-", "KEYS.TXT"}));
}

TEST(Options, TheFirstNonOptionEndsTheOptions) {
  Parsed p = parse({"T.ZQT", "--help"});
  ASSERT_EQ(p.error, "");
  EXPECT_FALSE(p.options.help);
  EXPECT_EQ(p.options.positional, (std::vector<std::string>{"T.ZQT", "--help"}));
}

TEST(Options, DoubleDashLetsAScriptLookLikeAnOption) {
  Parsed p = parse({"--", "--help"});
  ASSERT_EQ(p.error, "");
  EXPECT_FALSE(p.options.help);
  EXPECT_EQ(p.options.positional, (std::vector<std::string>{"--help"}));
}

// The exit status tells by default; --status is still taken, the last of the
// two given wins.
TEST(Options, StatusIsTheDefaultAndNoStatusTurnsItOff) {
  EXPECT_FALSE(parse({"T.ZQT"}).options.no_status);
  EXPECT_FALSE(parse({"--status", "T.ZQT"}).options.no_status);
  EXPECT_TRUE(parse({"--no-status", "T.ZQT"}).options.no_status);
  EXPECT_FALSE(parse({"--no-status", "--status", "T.ZQT"}).options.no_status);
}

TEST(Options, ShortHelpVersionAndQuiet) {
  EXPECT_TRUE(parse({"-h"}).options.help);
  EXPECT_TRUE(parse({"-V"}).options.version);
  Parsed p = parse({"-q", "T.ZQT"});
  ASSERT_EQ(p.error, "");
  EXPECT_TRUE(p.options.quiet);
  EXPECT_TRUE(parse({"--quiet", "T.ZQT"}).options.quiet);
  EXPECT_EQ(parse({"-x", "T.ZQT"}).error, "unknown option '-x'");
}

TEST(Options, PortAndReceiveSettings) {
  Parsed p = parse({"--port", "COM2=tcp:localhost:2000", "--line", "115200,8N1,none", "--rx-timeout", "5",
                    "--crlf", "T.ZQT"});
  ASSERT_EQ(p.error, "");
  // The part up to and including the "=" is dropped from the stored port.
  EXPECT_EQ(p.options.port, "tcp:localhost:2000");
  EXPECT_EQ(p.options.line, "115200,8N1,none");
  EXPECT_EQ(p.options.rx_timeout_s, 5u);
  EXPECT_TRUE(p.options.crlf);
  EXPECT_FALSE(p.options.wait_port);
  // The limit of --wait-port is optional: without it the wait has none.
  for (const auto& [word, limit] : {std::pair<const char*, std::uint32_t>{"--wait-port", 0},
                                    std::pair<const char*, std::uint32_t>{"--wait-port=90", 90}}) {
    // The limit 7 comes first so that the second option has something to replace: a plain
    // --wait-port must bring it back to 0, and --wait-port=90 must make it 90.
    Parsed w = parse({"--wait-port=7", word, "T.ZQT"});
    ASSERT_EQ(w.error, "") << word;
    EXPECT_TRUE(w.options.wait_port);
    EXPECT_EQ(w.options.wait_port_s, limit) << word;
  }
}

TEST(Options, BadOptionsAreRefusedWithAReason) {
  // A missing value, a port with no "COM2=" in front or nothing behind it, and a zero, negative or
  // non-numeric limit all count as errors. So does 99999999999, which is above 4294967295, the
  // largest 32-bit value.
  const std::vector<std::vector<std::string>> cases = {
      {"--nonsense", "T.ZQT"},  {"--log"},
      {"--port", "/dev/ttyS0"}, {"--port", "COM2="},
      {"--rx-timeout", "0"},    {"--rx-timeout", "ten"},
      {"--rx-timeout", "-1"},   {"--rx-timeout", "99999999999"},
      {"--wait-port=0"},        {"--wait-port=soon"},
  };
  for (const auto& words : cases) {
    EXPECT_NE(parse(words).error, "") << words[0];
  }
}

TEST(Options, DirectoriesAddUpAsWithGitC) {
  // A relative directory is joined to the one before, an absolute one starts afresh and an empty
  // one changes nothing.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-C", "runs", "T.ZQT"}, "runs"},
      {{"-C", "runs", "-C", "7", "T.ZQT"}, "runs/7"},
      {{"--directory", "runs", "-C", "/abs", "T.ZQT"}, "/abs"},
      {{"-Cruns", "-C", "", "T.ZQT"}, "runs"},
  };
  for (const auto& [words, directory] : cases) {
    Parsed p = parse(words);
    ASSERT_EQ(p.error, "") << directory;
    EXPECT_EQ(p.options.directory, directory);
    EXPECT_EQ(p.options.positional, (std::vector<std::string>{"T.ZQT"}));
  }
  EXPECT_NE(parse({"-C"}).error, "");
}

TEST(Options, ToolsGoAloneAndTheirModifiersWithThem) {
  // The flag tells whether the combination is allowed; parsing itself must succeed in both cases.
  // Give a new case at least two words, since the failure message reads words[1].
  const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
      {{"--list-ports", "--json"}, true},
      {{"--export-records", "L:40", "--all-records", "--json"}, true},
      {{"--import-records", "L:40"}, true},
      {{"--list-ports", "--export-records", "L:40"}, false},
      {{"--import-records", "L:40", "T.ZQT"}, false},
      {{"--json", "T.ZQT"}, false},
      {{"--all-records", "--import-records", "L:40"}, false},
  };
  for (const auto& [words, fine] : cases) {
    Parsed p = parse(words);
    ASSERT_EQ(p.error, "") << words[0];
    EXPECT_EQ(tool_option_error(p.options).empty(), fine) << words[0] << " " << words[1];
  }
}

TEST(Options, HelpListsEveryOption) {
  std::string help = help_text();
  for (const OptionDoc& d : option_docs())
    EXPECT_NE(help.find(std::string("--") + d.name), std::string::npos) << d.name;
}

}  // namespace
}  // namespace zqt
