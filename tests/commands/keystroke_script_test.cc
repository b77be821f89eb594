#include "commands/keystroke_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/interpreter.h"

namespace zqt {
namespace {

KeystrokeScript loaded(const std::string& file) {
  KeystrokeScript script;
  script.data.assign(file.begin(), file.end());
  script.data.push_back('\0');
  script.loaded = true;
  return script;
}

// Every entry the script supplies until it is used up.
std::vector<std::string> entries_of(const std::string& file) {
  KeystrokeScript script = loaded(file);
  std::vector<std::string> entries;
  KeystrokeEntry entry;
  while (script.loaded && entries.size() < 20) {
    take_keystroke_entry(script, entry);
    entries.emplace_back(entry.data());
  }
  return entries;
}

TEST(KeystrokeScript, Entries) {
  using Entries = std::vector<std::string>;
  struct Case {
    std::string file;
    Entries entries;
  } cases[] = {
      {"12 ;first\r\n\r\nAB\r\n", {"12", "AB"}},
      {";only a comment\r\nAB\r\n", {"", "AB"}},
      {"\r\nAB\r\n", {"", "AB"}},   // a blank first line is one empty entry
      {"AB", {"AB"}},               // the end of the file ends the entry
      {"AB\r\n\x1a rest", {"AB"}},  // ^Z after the line ends: used up
      {"A\x1a"
       "B\r\nC",
       {"A\x1a"
        "B",
        "C"}},                                     // ^Z inside an entry is a character
      {"AB\nCD\r\nE", {"AB\nCD", "E"}},            // so is LF
      {"AB;x;y\r\n\n\r\nCD  \r\n", {"AB", "CD"}},  // trailing blanks go, leading stay
      {"  AB\r", {"  AB"}},
      {"", {""}},
      {"AB;no line end", {"AB"}},
      {std::string("AB\0CD", 5), {"AB"}},  // a NUL in the file ends the data
  };
  for (const Case& c : cases) EXPECT_EQ(entries_of(c.file), c.entries) << "file: " << c.file;
}

TEST(KeystrokeScript, UsedUpScriptIsReleased) {
  KeystrokeScript script = loaded("AB\r\nCD\r\n");
  KeystrokeEntry entry;
  take_keystroke_entry(script, entry);
  EXPECT_TRUE(script.loaded);
  EXPECT_EQ(script.pos, 4u);
  take_keystroke_entry(script, entry);
  EXPECT_FALSE(script.loaded);
  EXPECT_TRUE(script.data.empty());
}

TEST(KeystrokeScript, LongEntryKeepsItsFirst255Characters) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>('A' + i % 26);
  KeystrokeScript script = loaded(text + "\r\nNEXT\r\n");
  KeystrokeEntry entry;
  take_keystroke_entry(script, entry);
  EXPECT_EQ(std::string(entry.data()), text.substr(0, 255));
  take_keystroke_entry(script, entry);
  EXPECT_STREQ(entry.data(), "NEXT") << "the rest of the long entry is passed over";
}

}  // namespace
}  // namespace zqt
