#include "engine/line_runners.h"

#include <utility>

#include "commands/condition.h"
#include "core/console_out.h"
#include "engine/dispatch.h"
#include "engine/loop.h"
#include "engine/record_runners.h"
#include "engine/runner_links.h"
#include "engine/step_display.h"
#include "engine/text_runners.h"
#include "language/run_messages.h"

namespace zqt {

[[gnu::noinline]] DecodedLine* link_next(Interpreter& st, DecodedLine& line) {
  line.next = st.decoded.at(line.end());
  return line.next;
}

[[gnu::noinline]] DecodedLine* link_target(Interpreter& st, DecodedLine& line) {
  line.target() = st.decoded.at(*line.branch().target);
  return line.target();
}

std::uint8_t truth_bits(CompareOp op) {
  std::uint8_t bits = 0;
  for (int order = 0; order < 3; ++order) {
    if (compare_numbers(op, order - 1, 0)) bits = static_cast<std::uint8_t>(bits | 1 << order);
  }
  return bits;
}

bool is_plain_branch(const BranchCode& code, ValueType type) {
  const ConditionCode& c = code.condition;
  return !code.call && code.conditional && code.has_label() && code.target != nullptr &&
         c.left_type == type && c.right_type == type && c.op != CompareOp::kNone;
}

DecodedLine* stop_with(Interpreter& st, Outcome outcome) {
  st.stop = std::move(outcome);
  return nullptr;
}

namespace {

DecodedLine* stop(Interpreter& st, Outcome outcome) { return stop_with(st, std::move(outcome)); }

// The line at the read position after a line that may have moved it.
DecodedLine* at_read_position(Interpreter& st, DecodedLine& line) {
  if (st.line_pos == line.end()) return following(st, line);
  return st.decoded.at(st.line_pos);
}

DecodedLine* run_nothing(Interpreter& st, DecodedLine& line) { return following(st, line); }

}  // namespace

namespace {

DecodedLine* run_end(Interpreter& st, DecodedLine&) { return stop(st, Outcome::end()); }

DecodedLine* run_unknown(Interpreter& st, DecodedLine& line) {
  st.current = &line;  // the text its message shows
  return stop(st, unknown_command(st));
}

DecodedLine* run_too_long(Interpreter& st, DecodedLine& line) {
  st.current = &line;  // the text its message shows, cut as the command buffer holds it
  return stop(st, Outcome::abort(format(messages::kLineTooLong, st.line())));
}

// ":STEP+" switches single-stepping on: the loop steps from the next line.
// ":STEP-" switches it off and clears the step display.
DecodedLine* run_directive(Interpreter& st, DecodedLine& line) {
  std::int8_t step_switch = line.part<std::int8_t>();
  if (step_switch > 0) {
    st.single_step = true;
    st.line_pos = line.end();
    return stop(st, Outcome::next());
  }
  if (step_switch < 0) {
    st.single_step = false;
    clear_step(st);
  }
  return following(st, line);
}

// A line whose command runs from its decoded parts and tells the loop how
// to go on; its messages show its text.
template <typename Code, Outcome (*Run)(Interpreter&, const Code&, CodeView)>
DecodedLine* run_parts(Interpreter& st, DecodedLine& line) {
  st.current = &line;
  Outcome outcome = Run(st, line.part<Code>(), line.code());
  if (!outcome.proceeds()) [[unlikely]]
    return stop(st, std::move(outcome));
  return following(st, line);
}

template <Outcome (*Run)(Interpreter&, const AssignmentCode&, CodeView)>
DecodedLine* run_assignment(Interpreter& st, DecodedLine& line) {
  return run_parts<AssignmentCode, Run>(st, line);
}

}  // namespace

DecodedLine* run_branch_line(Interpreter& st, DecodedLine& line) {
  st.current = &line;        // the text its messages show
  st.line_pos = line.end();  // a call remembers the line after it
  Outcome outcome = run_branch(st, line.branch(), line.code());
  if (!outcome.proceeds()) [[unlikely]]
    return stop(st, std::move(outcome));
  if (st.line_pos == line.end()) return following(st, line);
  // A taken branch always goes to the same line.
  DecodedLine*& target = line.target();
  if (target == nullptr) [[unlikely]]
    target = st.decoded.at(st.line_pos);
  return target;
}

namespace {

DecodedLine* run_return_line(Interpreter& st, DecodedLine& line) {
  st.current = &line;  // the text its messages show
  st.line_pos = line.end();
  Outcome outcome = run_return(st, line.ret(), line.code());
  if (!outcome.proceeds()) [[unlikely]]
    return stop(st, std::move(outcome));
  return at_read_position(st, line);
}

// The runners of a traced run: each runs the line as above, then says what
// it stored or where it went.
template <Outcome (*Run)(Interpreter&, const AssignmentCode&, CodeView)>
DecodedLine* run_assignment_traced(Interpreter& st, DecodedLine& line) {
  DecodedLine* next = run_assignment<Run>(st, line);
  if (next == nullptr) return next;
  if (std::optional<StoredRegister> stored = stored_register(line.assign(), line.code()))
    st.events->register_stored(st, *stored);
  return next;
}

DecodedLine* run_branch_traced(Interpreter& st, DecodedLine& line) {
  DecodedLine* next = run_branch_line(st, line);
  if (next != nullptr && st.line_pos != line.end()) st.events->jumped(st, st.line_pos);
  return next;
}

DecodedLine* run_return_traced(Interpreter& st, DecodedLine& line) {
  DecodedLine* next = run_return_line(st, line);
  if (next != nullptr && st.line_pos != line.end()) st.events->returned(st, st.line_pos);
  return next;
}

// The commands whose parts need no operand programs.
Outcome accept_keys(Interpreter& st, const bool& digits_only, CodeView) {
  return run_accept(st, digits_only);
}
Outcome receive(Interpreter& st, const ReceiveOptions& options, CodeView) { return run_receive(st, options); }
Outcome write_record(Interpreter& st, const RecordWriteLine& parsed, CodeView) {
  return run_record_write(st, parsed);
}
DecodedLine* run_lookup_line(Interpreter& st, DecodedLine&) { return stop(st, cmd_lookup(st)); }

DecodedLine* run_wait_line(Interpreter& st, DecodedLine& line) {
  (void)run_wait(st, line.part<std::uint32_t>());
  return following(st, line);
}

template <bool kRegister>
std::int32_t term(const Interpreter& st, const NumberTerm& t) {
  if constexpr (kRegister) return st.regs.num[static_cast<std::size_t>(t.value)];
  return t.value;
}

template <CompareOp kOp, bool kLeftRegister, bool kRightRegister>
DecodedLine* run_simple_branch(Interpreter& st, DecodedLine& line) {
  // Chosen for untraced runs only (see choose_runner): a traced run shows
  // the comparison, which the general runner reports.
  const SimpleNumbers& s = line.fixed<SimpleNumbers, kSimpleBranchParts.shape_at>();
  return branch_to<kSimpleBranchParts.target_at>(
      st, line, compare_numbers(kOp, term<kLeftRegister>(st, s.left), term<kRightRegister>(st, s.right)));
}

// Sets the define's register; returns the value it set.
template <SimpleNumbers::Op kOp, bool kLeftRegister, bool kRightRegister>
std::int32_t set_simple(Interpreter& st, const SimpleNumbers& s) {
  std::int64_t left = term<kLeftRegister>(st, s.left);
  std::int32_t value = static_cast<std::int32_t>(left);
  if constexpr (kOp == SimpleNumbers::Op::kAdd) value = wrap(left + term<kRightRegister>(st, s.right));
  if constexpr (kOp == SimpleNumbers::Op::kSubtract) value = wrap(left - term<kRightRegister>(st, s.right));
  st.regs.num[s.target] = value;
  return value;
}

// Where a fused test's left term comes from: the register the define just
// set (the counting idiom) is taken from the define, not read back.
enum class TestLeft : std::uint8_t { kLiteral, kRegister, kDefined };

[[gnu::noinline]] DecodedLine* fused_target(Interpreter& st, DecodedLine& line) {
  DecodedLine& branch = *following(st, line);
  DecodedLine* target = branch_to<kSimpleBranchParts.target_at>(st, branch, true);
  line.fixed<DecodedLine*, kFusedDefineParts.target_at>() = target;
  return target;
}

// A simple define directly followed by a simple branch (the counting idiom
// "D#1 = #1 + 1" then "G#1 < 100.L") runs as one call: both are pure
// register arithmetic, so nothing can be seen between them. The define line
// keeps the branch's comparison and target, so the pair reads one line's
// data. They still are two lines: a traced run, which shows each, gets
// no fused runner.
template <SimpleNumbers::Op kOp, bool kLeftRegister, bool kRightRegister, TestLeft kTestLeft, bool kTestRight>
DecodedLine* run_simple_define_and_branch(Interpreter& st, DecodedLine& line) {
  std::int32_t value = set_simple<kOp, kLeftRegister, kRightRegister>(
      st, line.fixed<SimpleNumbers, kFusedDefineParts.shape_at>());
  const FusedTest& test = line.fixed<FusedTest, kFusedDefineParts.fused_at>();
  std::int32_t left = value;
  if constexpr (kTestLeft != TestLeft::kDefined) left = term<kTestLeft == TestLeft::kRegister>(st, test.left);
  std::int32_t right = term<kTestRight>(st, test.right);
  // Laid out for the test that holds: a loop's pass falls through to its jump.
  if (!truth_holds(test.truth, left, right)) [[unlikely]]
    return following(st, *following(st, line));
  DecodedLine* target = line.fixed<DecodedLine*, kFusedDefineParts.target_at>();
  if (target == nullptr) [[unlikely]]
    return fused_target(st, line);
  return target;
}

// The fused runner for a define's and a test's terms: where each comes from
// is a template argument, as for the runners of the lines alone.
template <SimpleNumbers::Op kOp, bool kLeftRegister, bool kRightRegister, TestLeft kTestLeft>
DecodedLine::Run fused_runner(const FusedTest& test) {
  return test.right.is_register
             ? run_simple_define_and_branch<kOp, kLeftRegister, kRightRegister, kTestLeft, true>
             : run_simple_define_and_branch<kOp, kLeftRegister, kRightRegister, kTestLeft, false>;
}

template <SimpleNumbers::Op kOp, bool kLeftRegister, bool kRightRegister>
DecodedLine::Run fused_runner(std::uint8_t target, const FusedTest& test) {
  if (!test.left.is_register)
    return fused_runner<kOp, kLeftRegister, kRightRegister, TestLeft::kLiteral>(test);
  if (test.left.value == target)
    return fused_runner<kOp, kLeftRegister, kRightRegister, TestLeft::kDefined>(test);
  return fused_runner<kOp, kLeftRegister, kRightRegister, TestLeft::kRegister>(test);
}

template <SimpleNumbers::Op kOp>
DecodedLine::Run fused_runner(bool left_register, bool right_register, std::uint8_t target,
                              const FusedTest& test) {
  if (left_register) {
    return right_register ? fused_runner<kOp, true, true>(target, test)
                          : fused_runner<kOp, true, false>(target, test);
  }
  return right_register ? fused_runner<kOp, false, true>(target, test)
                        : fused_runner<kOp, false, false>(target, test);
}

DecodedLine::Run fused_runner(const SimpleNumbers& s, const FusedTest& test) {
  switch (s.op) {
    case SimpleNumbers::Op::kAdd:
      return fused_runner<SimpleNumbers::Op::kAdd>(s.left.is_register, s.right.is_register, s.target, test);
    case SimpleNumbers::Op::kSubtract:
      return fused_runner<SimpleNumbers::Op::kSubtract>(s.left.is_register, s.right.is_register, s.target,
                                                        test);
    case SimpleNumbers::Op::kCopy:
      break;
  }
  return fused_runner<SimpleNumbers::Op::kCopy>(s.left.is_register, false, s.target, test);
}

// One runner per shape: the operator and where each term comes from are
// known when the line is decoded, so running it tests none of them. A define
// directly followed by a simple branch is fused with it when decoded.
template <SimpleNumbers::Op kOp, bool kLeftRegister, bool kRightRegister>
DecodedLine* run_simple_define(Interpreter& st, DecodedLine& line) {
  set_simple<kOp, kLeftRegister, kRightRegister>(st,
                                                 line.fixed<SimpleNumbers, kSimpleDefineParts.shape_at>());
  return following(st, line);
}

template <SimpleNumbers::Op kOp>
DecodedLine::Run define_runner(bool left_register, bool right_register) {
  if (left_register) {
    return right_register ? run_simple_define<kOp, true, true> : run_simple_define<kOp, true, false>;
  }
  return right_register ? run_simple_define<kOp, false, true> : run_simple_define<kOp, false, false>;
}

DecodedLine::Run define_runner(const SimpleNumbers& s) {
  switch (s.op) {
    case SimpleNumbers::Op::kAdd:
      return define_runner<SimpleNumbers::Op::kAdd>(s.left.is_register, s.right.is_register);
    case SimpleNumbers::Op::kSubtract:
      return define_runner<SimpleNumbers::Op::kSubtract>(s.left.is_register, s.right.is_register);
    case SimpleNumbers::Op::kCopy:
      break;
  }
  return define_runner<SimpleNumbers::Op::kCopy>(s.left.is_register, false);
}

template <CompareOp kOp>
DecodedLine::Run branch_runner(bool left_register, bool right_register) {
  if (left_register) {
    return right_register ? run_simple_branch<kOp, true, true> : run_simple_branch<kOp, true, false>;
  }
  return right_register ? run_simple_branch<kOp, false, true> : run_simple_branch<kOp, false, false>;
}

DecodedLine::Run branch_runner(CompareOp op, const SimpleNumbers& s) {
  bool l = s.left.is_register;
  bool r = s.right.is_register;
  switch (op) {
    case CompareOp::kDiffer:
      return branch_runner<CompareOp::kDiffer>(l, r);
    case CompareOp::kAtLeast:
      return branch_runner<CompareOp::kAtLeast>(l, r);
    case CompareOp::kEqual:
      return branch_runner<CompareOp::kEqual>(l, r);
    case CompareOp::kGreater:
      return branch_runner<CompareOp::kGreater>(l, r);
    case CompareOp::kLess:
      return branch_runner<CompareOp::kLess>(l, r);
    case CompareOp::kAtMost:
    case CompareOp::kNone:
      break;
  }
  return branch_runner<CompareOp::kAtMost>(l, r);
}

// A bare register or literal with nothing after it.
bool is_term(const OperandNode& node, NumberTerm& t) {
  if (node.tail != OperandNode::Tail::kEnd) return false;
  if (node.kind == OperandNode::Kind::kNumRegister) {
    t = {true, node.index};
    return true;
  }
  if (node.kind == OperandNode::Kind::kNumLiteral) {
    t = {false, node.value};
    return true;
  }
  return false;
}

bool simple_define(LineDraft& line) {
  const AssignmentCode& code = line.parts.assign;
  if (!code.split || code.target_type != ValueType::kNumeric || code.source_type != ValueType::kNumeric)
    return false;
  SimpleNumbers s;
  NumberTerm target;
  if (!is_term(line.code.nodes[code.target], target) || !target.is_register) return false;
  s.target = static_cast<std::uint8_t>(target.value);
  const OperandNode& source = line.code.nodes[code.source];
  if (is_term(source, s.left)) {
    line.parts.simple = s;
    return true;
  }
  if (source.tail != OperandNode::Tail::kAdd && source.tail != OperandNode::Tail::kSubtract) return false;
  OperandNode first = source;
  first.tail = OperandNode::Tail::kEnd;
  if (!is_term(first, s.left) || !is_term(line.code.nodes[source.next], s.right)) return false;
  s.op = source.tail == OperandNode::Tail::kAdd ? SimpleNumbers::Op::kAdd : SimpleNumbers::Op::kSubtract;
  line.parts.simple = s;
  return true;
}

bool simple_branch(LineDraft& line) {
  const ConditionCode& c = line.parts.branch.condition;
  if (!is_plain_branch(line.parts.branch, ValueType::kNumeric)) return false;
  SimpleNumbers s;
  if (!is_term(line.code.nodes[c.left], s.left) || !is_term(line.code.nodes[c.right], s.right)) return false;
  line.parts.simple = s;
  return true;
}

DecodedLine::Run runner_for(LineKind kind) {
  switch (kind) {
    case LineKind::kNothing:
      return run_nothing;
    case LineKind::kUnknown:
      return run_unknown;
    case LineKind::kTooLong:
      return run_too_long;
    case LineKind::kDirective:
      return run_directive;
    case LineKind::kEnd:
      return run_end;
    case LineKind::kDefine:
      return run_assignment<run_define>;
    case LineKind::kConvert:
      return run_assignment<run_convert>;
    case LineKind::kBranch:
      return run_branch_line;
    case LineKind::kReturn:
      return run_return_line;
    case LineKind::kPrint:
      return run_parts<PrintCode, run_print>;
    case LineKind::kWait:
      return run_wait_line;
    case LineKind::kAccept:
      return run_parts<bool, accept_keys>;
    case LineKind::kInputAppend:
      return run_parts<InputAppendCode, run_input_append>;
    case LineKind::kBeep:
      return run_parts<BeepCode, run_beep>;
    case LineKind::kOpen:
      return run_parts<OpenCode, run_open>;
    case LineKind::kReceive:
      return run_parts<ReceiveOptions, receive>;
    case LineKind::kTransmit:
      return run_parts<TransmitCode, run_transmit>;
    case LineKind::kFilePosition:
      return run_parts<FilePositionCode, run_file_position>;
    case LineKind::kRecordWrite:
      return run_parts<RecordWriteLine, write_record>;
    case LineKind::kLookup:
      return run_lookup_line;
  }
  return run_unknown;
}

DecodedLine::Run traced_runner_for(LineKind kind) {
  switch (kind) {
    case LineKind::kDefine:
      return run_assignment_traced<run_define>;
    case LineKind::kConvert:
      return run_assignment_traced<run_convert>;
    case LineKind::kBranch:
      return run_branch_traced;
    case LineKind::kReturn:
      return run_return_traced;
    default:
      return runner_for(kind);
  }
}

}  // namespace

DecodedLine::Run kind_runner(LineKind kind, bool traced) {
  return traced ? traced_runner_for(kind) : runner_for(kind);
}

DecodedLine* run_define_line(Interpreter& st, DecodedLine& line) {
  return run_assignment<run_define>(st, line);
}

DecodedLine* run_record_write_line(Interpreter& st, DecodedLine& line) {
  return run_parts<RecordWriteLine, write_record>(st, line);
}

void choose_runner(LineDraft& line, bool traced) {
  if (traced) {
    line.run = traced_runner_for(line.kind);
    return;
  }
  line.run = runner_for(line.kind);
  if (line.kind == LineKind::kDefine && simple_define(line)) {
    line.simple = true;
    line.shape = LineShape::kSimple;
    line.run = define_runner(line.parts.simple);
  }
  if (line.kind == LineKind::kBranch && simple_branch(line)) {
    line.simple = true;
    line.shape = LineShape::kSimple;
    line.run = branch_runner(line.parts.branch.condition.op, line.parts.simple);
  }
  if (!line.simple && !choose_text_runner(line)) (void)choose_record_runner(line);
}

bool wants_fusing(const LineDraft& line) { return line.simple && line.kind == LineKind::kDefine; }

void fuse_with_branch(LineDraft& define, const LineDraft& branch) {
  if (!wants_fusing(define) || !branch.simple || branch.kind != LineKind::kBranch) return;
  define.parts.test = {branch.parts.simple.left, branch.parts.simple.right,
                       truth_bits(branch.parts.branch.condition.op)};
  define.fused = true;
  define.run = fused_runner(define.parts.simple, define.parts.test);
}

}  // namespace zqt
