#include "engine/decoded_line.h"

#include <cstring>
#include <type_traits>

namespace zqt {
namespace {

// The bytes of a kind's parts in a packed line.
std::size_t command_part_size(LineKind kind) {
  switch (kind) {
    case LineKind::kDefine:
    case LineKind::kConvert:
      return sizeof(AssignmentCode);
    case LineKind::kBranch:
      return sizeof(BranchCode);
    case LineKind::kReturn:
      return sizeof(ReturnCode);
    case LineKind::kPrint:
      return sizeof(PrintCode);
    case LineKind::kWait:
      return sizeof(std::uint32_t);
    case LineKind::kAccept:
      return sizeof(bool);
    case LineKind::kInputAppend:
      return sizeof(InputAppendCode);
    case LineKind::kBeep:
      return sizeof(BeepCode);
    case LineKind::kOpen:
      return sizeof(OpenCode);
    case LineKind::kReceive:
      return sizeof(ReceiveOptions);
    case LineKind::kTransmit:
      return sizeof(TransmitCode);
    case LineKind::kFilePosition:
      return sizeof(FilePositionCode);
    case LineKind::kRecordWrite:
      return sizeof(RecordWriteLine);
    case LineKind::kDirective:
      return sizeof(std::int8_t);
    case LineKind::kNothing:
    case LineKind::kUnknown:
    case LineKind::kTooLong:
    case LineKind::kEnd:
    case LineKind::kLookup:
      break;
  }
  return 0;
}

std::size_t shape_size(LineShape shape) {
  switch (shape) {
    case LineShape::kSimple:
      return sizeof(SimpleNumbers);
    case LineShape::kTexts:
      return sizeof(PlainTexts);
    case LineShape::kField:
      return sizeof(RecordField);
    case LineShape::kNone:
      break;
  }
  return 0;
}

static_assert(std::is_trivially_copyable_v<LineParts>);
static_assert(alignof(LineParts) <= alignof(DecodedLine));

}  // namespace

std::size_t DecodedLine::pack(const LineDraft& draft, const CodeSpace& space, std::byte* to) {
  // The parts union and the shape union each start their struct, so a
  // part's bytes are the first bytes of its union.
  const auto* parts = reinterpret_cast<const std::byte*>(&draft.parts);
  std::size_t command = command_part_size(draft.kind);
  std::size_t shape = shape_size(draft.shape);
  bool jumps = draft.kind == LineKind::kBranch || draft.fused;
  PartOffsets offsets = part_offsets(command, shape, draft.fused, jumps);
  std::memcpy(to + sizeof(DecodedLine), parts, command);
  std::size_t shape_at = 0;
  if (shape > 0) {
    shape_at = offsets.shape_at;
    std::memcpy(to + shape_at, reinterpret_cast<const std::byte*>(&draft.parts.simple), shape);
  }
  if (draft.fused) std::memcpy(to + offsets.fused_at, &draft.parts.test, sizeof(FusedTest));
  std::size_t target_at = 0;
  if (jumps) {
    target_at = offsets.target_at;
    new (to + target_at) DecodedLine*(nullptr);
  }
  std::size_t at = offsets.nodes_at;
  std::size_t nodes_at = at;
  std::size_t node_bytes = space.node_count() * sizeof(OperandNode);
  if (node_bytes > 0) std::memcpy(to + at, static_cast<const void*>(space.nodes()), node_bytes);
  at += node_bytes;
  std::size_t text_at = at;
  if (space.text_length() > 0) std::memcpy(to + at, space.text(), space.text_length());
  at += space.text_length();

  auto* line = new (to) DecodedLine;
  line->run = draft.run;
  line->next = nullptr;
  line->start = draft.start;
  line->length = static_cast<std::uint32_t>(draft.end - draft.start);
  line->kind = draft.kind;
  line->command = draft.command;
  line->too_long = draft.too_long;
  line->simple = draft.simple;
  line->shape_at = static_cast<std::uint8_t>(shape_at);
  line->target_at = static_cast<std::uint8_t>(target_at);
  line->nodes_at = static_cast<std::uint16_t>(nodes_at);
  line->text_at = static_cast<std::uint16_t>(text_at);
  return align_offset(at, alignof(DecodedLine));
}

}  // namespace zqt
