// The parsed form of the input append command's line.
#pragma once

#include <cstddef>

namespace zqt {

// `I"text"`: the text between the quotes, or without a closing quote the rest
// of the line up to its line end. Not valid when anything but a double quote
// follows the I.
struct InputAppend {
  bool valid = false;
  const char* text = nullptr;  // points into the parsed line
  std::size_t length = 0;
};

InputAppend parse_input_append(const char* line);

}  // namespace zqt
