// The option texts on any input: --line's SPEED,FORMAT,FLOW, a port SPEC,
// and a whole command line (the input's NUL bytes part its words). What
// parses writes back as text that parses to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/options.h"
#include "platform/line_option.h"
#include "platform/port_spec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  zqt::LineSettings line;
  if (zqt::parse_line_option(text, line).empty()) {
    std::string written = zqt::line_option_text(line);
    zqt::LineSettings again;
    // Compares texts, not fields: what the first parse wrote must parse again and write back
    // unchanged, however the input spelled it.
    if (!zqt::parse_line_option(written, again).empty() || zqt::line_option_text(again) != written)
      std::abort();
  }

  zqt::PortSpec spec;
  if (zqt::parse_port_spec(text, spec).empty()) {
    if (spec.kind == zqt::PortKind::kTcp || spec.kind == zqt::PortKind::kRfc2217) {
      if (spec.host.empty() || spec.tcp_port == 0) std::abort();
      zqt::PortSpec again;
      // The address text is parsed again behind the prefix of its kind, so that the second parse
      // takes the same path.
      std::string prefix = spec.kind == zqt::PortKind::kTcp ? "tcp:" : "rfc2217:";
      if (!zqt::parse_port_spec(prefix + zqt::network_address_text(spec), again).empty() ||
          again.host != spec.host || again.tcp_port != spec.tcp_port)
        std::abort();
    }
  }

  std::vector<std::string> words = {"zqt"};
  std::size_t start = 0;
  // One step past the last byte closes the last word: "a", NUL, "b" gives two words, and an empty
  // input gives one empty word.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\0') {
      words.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  std::vector<char*> argv;
  // Pointers are taken only once words is complete, as a push_back may move the strings they point
  // into.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  zqt::Options options;
  // The count leaves out the closing null pointer, as argc does in main.
  std::string error = zqt::parse_options(static_cast<int>(argv.size() - 1), argv.data(), options);
  if (error.empty() && options.positional.size() > words.size()) std::abort();
  return 0;
}
