// Where a line's operand ends early: at a byte that ends it even inside a
// quoted text. Pure functions of the line's bytes; the commands' decoders
// keep what they find, and the notes and the check tell it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zqt {

inline constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

// For the commands whose operand ends at a ':' (D, C, P, and X, where ';'
// ends it too): the offset of the first such byte that lies inside a quoted
// text, where the operand then ends; kNoColumn when there is none.
std::size_t operand_end_in_quotes(const char* line);

// For G, S and Q: the offset of the first '.' inside a quoted text, where the
// condition's right operand ends and the label starts; kNoColumn when none.
std::size_t label_start_in_quotes(const char* line);

// A column as a decoded line keeps it (a decoded line holds fewer than 256
// bytes, and column 0 is the command letter): 0 for kNoColumn.
inline std::uint8_t column_byte(std::size_t at) {
  return at == kNoColumn ? 0 : static_cast<std::uint8_t>(at);
}

}  // namespace zqt
