// A line's general form as a run keeps it: a header, its command's parts
// and its operand programs, packed in one block. A line whose command does
// I/O, or whose operands may print a message, runs from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "commands/line_decoder.h"

namespace zqt {

struct DecodedLine {
  std::size_t start;     // first byte of the line in the script image
  std::uint32_t length;  // bytes from `start` to the line after it
  LineKind kind;
  char command;
  bool too_long;
  std::uint16_t nodes_at;  // where the operand programs are, in bytes from the header
  std::uint16_t text_at;   // where their text store is

  std::size_t end() const { return start + length; }
  CodeView code() const { return {&at<const OperandNode>(nodes_at), &at<const char>(text_at)}; }
  // The command's parts: only its own member of the union is there.
  const LineParts& parts() const { return at<const LineParts>(sizeof(DecodedLine)); }

  // Packs `draft` into `to` (room for kMaxBytes); returns the bytes used.
  static std::size_t pack(const LineDraft& draft, const CodeSpace& space, std::byte* to);
  // The most a packed line takes.
  static constexpr std::size_t kMaxBytes =
      256 + CodeSpace::kNodeCapacity * sizeof(OperandNode) + CodeSpace::kTextCapacity;

 private:
  template <typename T>
  T& at(std::size_t offset) const {
    return *std::launder(
        reinterpret_cast<T*>(reinterpret_cast<std::byte*>(const_cast<DecodedLine*>(this)) + offset));
  }
};
static_assert(sizeof(DecodedLine) == 24);

}  // namespace zqt
