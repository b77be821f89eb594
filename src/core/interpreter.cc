/*
 * Loads a script by passing image and label table down to one overload that replaces the run's
 * script state.
 */
#include "core/interpreter.h"

#include <cstring>
#include <utility>

namespace zqt {

void Interpreter::load_script(const std::vector<char>& bytes) {
  ScriptImage image(bytes.size());
  if (!bytes.empty()) std::memcpy(image.data(), bytes.data(), bytes.size());
  load_image(std::move(image));
}

void Interpreter::load_image(ScriptImage image) {
  LabelTable table;
  table.build(image.data(), image.size());
  load_image(std::move(image), std::move(table));
}

void Interpreter::load_image(ScriptImage image, LabelTable table) {
  script = std::move(image);
  labels = std::move(table);
  // Must follow both moves, since it is given pointers to the members' final contents.
  compiled.reset(script.data(), script.size(), &labels);
  line_pos = 0;
}

}  // namespace zqt
