// The manual page and --help say the same: every option of the one option
// table, every exit status and every environment variable of the help text
// has its entry in docs/zqt.1.in, and the page lists no option that is gone.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/options.h"

namespace zqt {
namespace {

std::string read_manual() {
  std::ifstream file(ZQT_SOURCE_DIR "/docs/zqt.1.in");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The part of the page from ".SH NAME" up to the next section.
std::string section(const std::string& page, const std::string& name) {
  std::size_t start = page.find("\n.SH " + name + "\n");
  if (start == std::string::npos) return {};
  std::size_t end = page.find("\n.SH ", start + 1);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// roff writes a hyphen that must stay a hyphen as \-.
std::string roff(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

// The lines of the help text's block that begins with `title`, up to the next
// empty line: each first word (an option, a variable, an exit status).
std::vector<std::string> help_block_words(const std::string& title) {
  std::stringstream help(help_text());
  std::vector<std::string> words;
  std::string line;
  bool inside = false;
  while (std::getline(help, line)) {
    if (line.rfind(title, 0) == 0) {
      inside = true;
    } else if (inside && line.empty()) {
      break;
    } else if (inside) {
      std::stringstream fields(line);
      std::string word;
      fields >> word;
      words.push_back(word);
    }
  }
  return words;
}

// The words that follow each ".TP" line's ".B" or ".BI" in a section.
std::set<std::string> entries(const std::string& text) {
  std::set<std::string> found;
  std::stringstream lines(text);
  std::string line;
  bool after_tp = false;
  while (std::getline(lines, line)) {
    if (after_tp && (line.rfind(".B ", 0) == 0 || line.rfind(".BI ", 0) == 0 || line.rfind(".BR ", 0) == 0)) {
      std::stringstream fields(line.substr(line.find(' ') + 1));
      std::string word;
      fields >> word;
      found.insert(word);
    }
    after_tp = line == ".TP";
  }
  return found;
}

TEST(Manual, HasAnEntryForEveryOptionAndNoOther) {
  const std::string options = section(read_manual(), "OPTIONS");
  ASSERT_FALSE(options.empty());
  std::set<std::string> wanted;
  for (const OptionDoc& d : option_docs()) {
    std::string head = "\n.TP\n";
    if (d.short_name != 0)
      head += ".BR \\-\\-" + roff(d.name) + " \", \" \\-" + d.short_name + "\n";
    else if (d.argument == nullptr)
      head += ".B \\-\\-" + roff(d.name) + "\n";
    else
      head += ".BI \\-\\-" + roff(d.name) + (d.argument[0] == '[' ? " \"" : " \" ") + d.argument + "\"\n";
    EXPECT_NE(options.find(head), std::string::npos) << "the manual has no entry" << head;
    wanted.insert("\\-\\-" + roff(d.name));
  }
  EXPECT_EQ(entries(options), wanted);
}

TEST(Manual, HasEveryExitStatusAndEnvironmentVariableOfTheHelp) {
  const std::string page = read_manual();
  std::vector<std::string> statuses = help_block_words("Exit status");
  ASSERT_GE(statuses.size(), 2u);
  std::set<std::string> wanted;
  for (const std::string& status : statuses) wanted.insert(roff(status));
  EXPECT_EQ(entries(section(page, "\"EXIT STATUS\"")), wanted);

  std::vector<std::string> variables = help_block_words("Environment");
  ASSERT_FALSE(variables.empty());
  EXPECT_EQ(entries(section(page, "ENVIRONMENT")), std::set<std::string>(variables.begin(), variables.end()));
}

}  // namespace
}  // namespace zqt
