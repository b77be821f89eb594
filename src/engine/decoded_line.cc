/*
 * Flattens a decoded line into one contiguous block: header, command parts, operand nodes, then
 * their text. The header records offsets rather than pointers for the nodes and text, and
 * DecodedLine's accessors turn them back into references.
 */
#include "engine/decoded_line.h"

#include <cstring>
#include <type_traits>

#include "commands/command_table.h"

namespace zqt {
namespace {

constexpr std::size_t align_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// The bytes of a kind's parts in a packed line.
std::size_t part_size(LineKind kind) {
  // A directive's part is one signed byte, sized without the command table; a kind that has no row
  // there packs no parts.
  if (kind == LineKind::kDirective) return sizeof(std::int8_t);
  const CommandRow* row = command_row(kind);
  return row != nullptr ? row->part_size : 0;
}

static_assert(std::is_trivially_copyable_v<LineParts>);
static_assert(alignof(LineParts) <= alignof(DecodedLine));

}  // namespace

std::size_t DecodedLine::pack(const LineDraft& draft, const CodeSpace& space, std::byte* to) {
  // The parts union starts its struct, so a part's bytes are its first bytes.
  std::size_t command = part_size(draft.kind);
  std::memcpy(to + sizeof(DecodedLine), &draft.parts, command);
  // The parts can end at any byte, so padding may precede the nodes: with 4-byte alignment, 24 + 5
  // = 29 becomes 32.
  std::size_t at = align_up(sizeof(DecodedLine) + command, alignof(OperandNode));
  std::size_t nodes_at = at;
  std::size_t node_bytes = space.node_count() * sizeof(OperandNode);
  if (node_bytes > 0) std::memcpy(to + at, static_cast<const void*>(space.nodes()), node_bytes);
  at += node_bytes;
  std::size_t text_at = at;
  if (space.text_length() > 0) std::memcpy(to + at, space.text(), space.text_length());
  at += space.text_length();

  auto* line = new (to) DecodedLine;
  line->start = draft.start;
  line->length = static_cast<std::uint32_t>(draft.end - draft.start);
  line->kind = draft.kind;
  line->command = draft.command;
  line->too_long = draft.too_long;
  line->nodes_at = static_cast<std::uint16_t>(nodes_at);
  line->text_at = static_cast<std::uint16_t>(text_at);
  // Rounded up so that a block placed directly behind this one starts aligned for its own header.
  return align_up(at, alignof(DecodedLine));
}

}  // namespace zqt
