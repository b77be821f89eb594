// A decoded line as a run keeps it: packed in one block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "commands/line_decoder.h"

namespace zqt {

// Where the parts of a packed line lie, in bytes from its start: its
// command's parts right after the header, then its shape's, a fused test and
// a jump target (a branch's, or a fused define's), each only when it has one,
// then its operand programs. A runner that knows its line's layout reads its
// parts at these offsets as constants.
struct PartOffsets {
  std::size_t shape_at;
  std::size_t fused_at;
  std::size_t target_at;
  std::size_t nodes_at;
};
constexpr std::size_t align_offset(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
constexpr PartOffsets part_offsets(std::size_t command_bytes, std::size_t shape_bytes, bool fused,
                                   bool jumps) {
  PartOffsets at{};
  at.shape_at = align_offset(40 + command_bytes, 4);
  at.fused_at = align_offset(at.shape_at + shape_bytes, 4);
  std::size_t after = at.fused_at + (fused ? sizeof(FusedTest) : 0);
  at.target_at = jumps ? align_offset(after, 8) : after;
  at.nodes_at = align_offset(at.target_at + (jumps ? 8 : 0), 4);
  return at;
}

// A decoded line as a run keeps it: a header, then only its command's parts
// (and its shape's, a fused test, a jump target), then its operand programs,
// in one block. Nothing in it changes once packed but the links to the lines
// that run after it, filled when first needed.
struct DecodedLine {
  // Runs the line; returns the next line to run, or nullptr when the run
  // loop must act on `st.stop` (end, abort, single-stepping switched on).
  using Run = LineRunner;

  Run run;
  DecodedLine* next;     // the next line that does something; filled when first needed
  std::size_t start;     // first byte of the line in the script image
  std::uint32_t length;  // bytes from `start` to the line after it
  LineKind kind;
  char command;
  bool too_long;
  bool simple;
  std::uint8_t shape_at;   // where the shape's parts are (0: none)
  std::uint8_t target_at;  // where the jump target is (0: none)
  std::uint16_t nodes_at;  // where the operand programs are
  std::uint16_t text_at;   // where their text store is

  std::size_t end() const { return start + length; }
  CodeView code() const { return {&at<const OperandNode>(nodes_at), &at<const char>(text_at)}; }

  // The command's parts.
  template <typename T>
  T& part() {
    return at<T>(sizeof(DecodedLine));
  }
  template <typename T>
  const T& part() const {
    return at<const T>(sizeof(DecodedLine));
  }
  const AssignmentCode& assign() const { return part<AssignmentCode>(); }
  const BranchCode& branch() const { return part<BranchCode>(); }
  const ReturnCode& ret() const { return part<ReturnCode>(); }
  const RecordField& field() const { return at<const RecordField>(shape_at); }
  // A branch's target line, or that of the branch a define is fused with;
  // filled when first taken.
  DecodedLine*& target() { return at<DecodedLine*>(target_at); }

  // A part at an offset its runner knows (see part_offsets).
  template <typename T, std::size_t kOffset>
  T& fixed() {
    return at<T>(kOffset);
  }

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
static_assert(sizeof(DecodedLine) == 40);

}  // namespace zqt
