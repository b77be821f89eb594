// Splits one fuzzer input into the parts of a run: the parts are separated
// by kPartSeparator, missing parts are empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zqt::fuzz {

inline constexpr std::string_view kPartSeparator = "\n=====\n";

inline std::vector<std::string> split_parts(const std::uint8_t* data, std::size_t size, std::size_t parts) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> out;
  while (out.size() + 1 < parts) {
    std::size_t at = rest.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    out.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + kPartSeparator.size());
  }
  out.emplace_back(rest);
  out.resize(parts);
  return out;
}

}  // namespace zqt::fuzz
