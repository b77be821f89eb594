#include "check/static_check.h"

#include <algorithm>
#include <vector>

#include "check/input_checks.h"
#include "commands/command_table.h"
#include "commands/condition.h"
#include "commands/line_decoder.h"
#include "commands/position_parse.h"
#include "commands/serial_commands.h"
#include "core/script_files.h"
#include "diagnostics/line_notes.h"
#include "diagnostics/run_end.h"
#include "diagnostics/run_log.h"
#include "diagnostics/transcript.h"
#include "engine/exit_status.h"
#include "language/operand.h"
#include "language/run_messages.h"
#include "platform/port_setup.h"
#include "platform/whole_file.h"

namespace zqt {
namespace {

static_assert(kScriptLimit < UINT32_MAX, "a label line's number fits 32 bits");

using Kind = OperandNode::Kind;
using Tail = OperandNode::Tail;

// How a finding names the message a run ends with: ("Invalid Convert").
std::string quoted(const char* message) {
  return "(\"" + std::string(messages::message_name(message)) + "\")";
}

const char* type_name(ValueType type) {
  switch (type) {
    case ValueType::kNumeric:
      return "a number";
    case ValueType::kAlpha:
      return "a text";
    case ValueType::kNone:
      break;
  }
  return "no operand";
}

// What the operand programs of a decoded line show, whatever the registers
// hold: the first fault that leaves an operand without a value.
std::string malformed_operand(const CodeSpace& space) {
  for (std::uint32_t i = 0; i < space.node_count(); ++i) {
    const OperandNode& node = space.nodes()[i];
    if (node.kind == Kind::kQuoteUnclosed)
      return "a quoted text has no closing quote: the operand has no value, so running the line ends the run";
    if (node.kind == Kind::kFieldUnclosed)
      return "a record number's '(' has no ')': running the line ends the run " +
             quoted(messages::kRecordNumberUnclosed);
    if (node.tail == Tail::kMiddleNoComma)
      return "a middle copy (M) has no ',' between its count and its start: running the line ends the run";
    if (node.tail == Tail::kAlphaAdd || node.tail == Tail::kAlphaDivide) {
      return "a chain groups from the right: a number and the text after it are taken as one number chain, "
             "so "
             "running the line ends the run " +
             quoted(node.tail == Tail::kAlphaAdd ? messages::kCannotAddAlpha : messages::kCannotDivideAlpha) +
             "; convert the number into a string register first (C$1 = #1) or put it "
             "last";
    }
  }
  return {};
}

class Checker {
 public:
  Checker(const char* image, std::size_t size, const FindingSink& sink)
      : image_(image), size_(size), sink_(sink) {
    labels_.build(image, size);
    label_lines_.reserve(labels_.size());
  }

  // Tells the findings in line order as it finds them. The one finding that
  // belongs to an earlier line, the end of the last line that does
  // something, is known only at the end of the script: the findings of the
  // lines after that line are held back until the next such line, and when
  // more are held than kHeldMax, checked again instead.
  void run() {
    Flow flow;
    while (flow.start < size_) {
      if (starts_doing_line(flow)) {
        release_held(flow.start);
        holding_ = false;
        check_next_line(flow);
        holding_ = true;
        after_doing_ = flow;
      } else {
        check_next_line(flow);
      }
    }
    if (!flow.reachable) {
      release_held(size_);
    } else if (after_doing_.number == 0) {
      // No line does anything: the finding goes on the last line, after its own.
      release_held(size_);
      line_ = std::max<std::size_t>(flow.number, 1);
      warning("no line does anything: a run goes past the end of the script at once " +
              quoted(messages::kUnknownCommand));
    } else {
      holding_ = false;  // the finding comes before the ones held
      line_ = after_doing_.number;
      warning(
          "this is the last line that does something and it is no E: a run that passes it goes past the end "
          "of the script " +
          quoted(messages::kUnknownCommand));
      release_held(size_);
    }
  }

 private:
  // What the check knows between two lines.
  struct Flow {
    std::size_t start = 0;   // the next line's first byte
    std::size_t number = 0;  // the number of the line before it (1-based)
    // Whether the run can reach the next line by going on from the line
    // before: not after an end, an unconditional branch or return, or a
    // line that always ends the run, until a label.
    bool reachable = true;
    std::size_t cut_at = 0;  // the line after which no run goes on; 0: none
    bool cut_by_fault = false;
    std::size_t label_lines = 0;  // the label lines before the next line
  };

  static constexpr std::size_t kHeldMax = 1024;

  // Whether the next line is one that does something and that a run reaches.
  bool starts_doing_line(const Flow& flow) const {
    return flow.reachable && !line_does_nothing(image_, size_, flow.start);
  }

  void check_next_line(Flow& flow) {
    std::size_t start = flow.start;
    ++flow.number;
    CodeSpace space;
    LineDraft line;
    decode_line(image_, size_, start, labels_, line, space);
    line_bytes_ = image_ + start;
    line_text_ = std::string_view(line_bytes_, std::min(line.end, size_) - start);
    line_text_ = line_text_.substr(0, line_text_.find('\0'));  // as the command buffer shows it
    operand_end_ = operand_end_column(line);
    line_ = flow.number;
    if (line.command == '.' && line.kind == LineKind::kNothing) {
      check_label_line(flow.label_lines++);
      flow.reachable = true;
      flow.cut_at = 0;
    } else if (line.kind != LineKind::kNothing) {
      always_fails_ = false;
      if (!flow.reachable) {
        say_unreachable(flow.cut_at, flow.cut_by_fault);
        flow.cut_at = 0;  // said once for the lines up to the next label line
      }
      // Behind a fault the line is checked as it will run once the fault
      // is mended; behind an end or a branch it can only surprise a reader.
      findings_as_warnings_ = !flow.reachable && !flow.cut_by_fault;
      check_line(line, space);
      findings_as_warnings_ = false;
      if (flow.reachable && (ends_flow(line) || always_fails_)) {
        flow.reachable = false;
        flow.cut_at = flow.number;
        flow.cut_by_fault = always_fails_;
      }
    }
    flow.start = line.end;
  }

  // Tells the findings held back for the lines after the last line that
  // does something up to the line at `end`; when too many were held, checks
  // those lines again, telling their findings at once.
  void release_held(std::size_t end) {
    if (held_overflow_) {
      held_.clear();
      held_overflow_ = false;
      holding_ = false;
      Flow flow = after_doing_;
      while (flow.start < end) check_next_line(flow);
      return;
    }
    for (const Finding& finding : held_) sink_(finding);
    held_.clear();
  }

  void add(Severity severity, std::string text) {
    if (findings_as_warnings_) severity = Severity::kWarning;
    Finding finding{line_, severity, std::move(text)};
    if (!holding_) {
      sink_(finding);
    } else if (held_.size() < kHeldMax && !held_overflow_) {
      held_.push_back(std::move(finding));
    } else {
      held_.clear();
      held_overflow_ = true;
    }
  }

  // Behind a line that always fails, the lines are checked as they will run
  // once it is mended, and its own error says that no run goes on from it.
  void say_unreachable(std::size_t cut_at, bool by_fault) {
    if (cut_at == 0 || by_fault) return;
    warning("no run reaches this line, nor the lines after it up to the next label line: line " +
            std::to_string(cut_at) + " never goes on to the next line (its faults are reported as warnings)");
  }
  // An error that every run of the line meets: the run never goes on to the next line.
  void error(std::string text) {
    add(Severity::kError, std::move(text));
    always_fails_ = true;
  }
  // An error that a run meets when the line's condition holds.
  void error_when_true(std::string text) { add(Severity::kError, std::move(text)); }
  void warning(std::string text) { add(Severity::kWarning, std::move(text)); }

  // Where a ':' (or for X a ';') inside a quoted text ended the line's
  // operand, as its decoder found it; kNoColumn when nowhere.
  static std::size_t operand_end_column(const LineDraft& line) {
    std::uint8_t at = 0;
    switch (line.kind) {
      case LineKind::kDefine:
      case LineKind::kConvert:
        at = line.parts.assign.end_in_quotes;
        break;
      case LineKind::kPrint:
        at = line.parts.print.end_in_quotes;
        break;
      case LineKind::kTransmit:
        at = line.parts.transmit.end_in_quotes;
        break;
      default:
        break;
    }
    return at == 0 ? kNoColumn : at;
  }

  // The run never goes on to the next line after this one.
  static bool ends_flow(const LineDraft& line) {
    if (line.too_long) return false;
    switch (line.kind) {
      case LineKind::kEnd:
        return true;
      case LineKind::kBranch:
        return !line.parts.branch.conditional && !line.parts.branch.call;
      case LineKind::kReturn:
        return !line.parts.ret.conditional;
      default:
        return false;
    }
  }

  void check_line(const LineDraft& line, const CodeSpace& space) {
    if (line.too_long) {
      std::size_t bytes = std::min(line.end, size_) - line.start;
      error("the line has " + std::to_string(bytes) +
            " bytes with its line end, but a line holds at most 199: running it ends the run " +
            quoted(messages::kLineTooLong));
      return;
    }
    switch (line.kind) {
      case LineKind::kDefine:
      case LineKind::kConvert:
        check_assignment(line, space);
        break;
      case LineKind::kBranch:
        check_branch(line, space);
        break;
      case LineKind::kReturn:
        if (line.parts.ret.conditional)
          check_condition_line(line.parts.ret.condition, space, messages::kReturnCompareMismatch, nullptr);
        break;
      case LineKind::kPrint:
        check_operands(space);
        break;
      case LineKind::kUnknown:
      case LineKind::kDirective:
      case LineKind::kLookup:
        check_general(line);
        break;
      case LineKind::kRecordWrite:
        check_record_write(line.parts.record_write);
        break;
      case LineKind::kFilePosition:
        check_file_position(line.parts.file_position);
        break;
      case LineKind::kTransmit:
        check_transmit(line.parts.transmit, space);
        break;
      default:
        break;
    }
  }

  // The first label line of a name is the one every branch finds. `index`
  // counts the label lines before this one.
  void check_label_line(std::size_t index) {
    if (index == label_lines_.size()) label_lines_.push_back(static_cast<std::uint32_t>(line_));  // once
    if (index >= labels_.size()) return;
    const std::size_t* first = labels_.find(labels_.name(index));
    if (first == nullptr || *first == labels_[index].start) return;
    std::size_t winner = labels_.index_before(*first);
    warning("the label " + std::string(labels_.name(index)) +
            " is defined again: every branch and call goes to " + "the first one, on line " +
            std::to_string(label_lines_[winner]) + ", never to this one");
  }

  // A ':' inside a quoted text ends the operand there: an error when the
  // operand is then left malformed, a surprise otherwise.
  bool check_colon_in_quotes(const CodeSpace* space) {
    std::size_t at = operand_end_;
    if (at == kNoColumn) return false;
    std::string text = std::string("the '") + line_bytes_[at] + "' at column " + std::to_string(at + 1) +
                       " lies inside a quoted text, but it ends the operand there";
    if (space != nullptr && !malformed_operand(*space).empty()) {
      error(text + ", which is then left without its closing quote: running the line ends the run");
    } else {
      warning(text + ": the rest of the line is not used");
    }
    return true;
  }

  void check_operands(const CodeSpace& space) {
    if (check_colon_in_quotes(&space)) return;
    std::string fault = malformed_operand(space);
    if (!fault.empty()) error(fault);
  }

  void check_assignment(const LineDraft& line, const CodeSpace& space) {
    const AssignmentCode& code = line.parts.assign;
    bool define = line.kind == LineKind::kDefine;
    if (line_text_.size() > 1 && line_text_[1] == ' ' && code.split && code.target_type == ValueType::kNone &&
        code.source_type != ValueType::kNone) {
      std::string fix =
          std::string(1, line_text_[0]) +
          std::string(line_text_.substr(std::min(line_text_.find_first_not_of(' ', 1), line_text_.size())));
      fix.erase(fix.find_last_not_of(" \r\n") + 1);
      if (define) {
        error("a blank follows D, so the define has no target: running the line ends the run " +
              quoted(messages::kInvalidDefineMoveCopy) + "; the target follows the letter directly (" + fix +
              ")");
      } else {
        warning(
            "a blank follows C, so the convert has no target and the line does nothing; the target follows "
            "the letter directly (" +
            fix + ")");
      }
      return;
    }
    if (!code.split) {
      error(std::string("the ") + (define ? "define" : "convert") +
            " has no '=' (or nothing after it): running the line ends the run " +
            quoted(messages::kSyntaxErrorDefine));
      return;
    }
    if (define && code.target_type != code.source_type) {
      error(std::string("the define sets ") + type_name(code.target_type) + " to " +
            type_name(code.source_type) + ": running the line ends the run " +
            quoted(messages::kInvalidDefineMoveCopy) + "; C converts between a number and a text");
      return;
    }
    if (!define && code.target_type == code.source_type) {
      error(std::string("the convert's target and source are both ") +
            (code.target_type == ValueType::kNone ? "no operand" : type_name(code.target_type)) +
            ": running the line ends the run " + quoted(messages::kInvalidConvert) +
            "; C converts between a number and a text, D copies");
      return;
    }
    check_operands(space);
  }

  // Returns true when the condition always ends the run; `mismatch` is the
  // message of operands of two types.
  bool check_condition_line(const ConditionCode& c, const CodeSpace& space, const char* mismatch,
                            bool* never_true) {
    if (c.label_in_quotes != 0) {
      std::size_t dot = c.label_in_quotes;
      std::string text = "the '.' at column " + std::to_string(dot + 1) +
                         " lies inside a quoted text, but it ends the condition and starts the label there";
      if (!malformed_operand(space).empty()) {
        error(text + "; the text is then left without its closing quote: running the line ends the run");
        return true;
      }
      warning(text);
    }
    if (c.left_type != c.right_type) {
      error(std::string("the condition compares ") + type_name(c.left_type) + " with " +
            type_name(c.right_type) + ": running the line ends the run " + quoted(mismatch));
      return true;
    }
    if (c.left_type == ValueType::kNone) {
      warning(
          "the condition has no operands (a blank after the command letter?): it is always false, so the "
          "line never does anything");
      if (never_true != nullptr) *never_true = true;
      return false;
    }
    // The operands are evaluated before the operator is looked at.
    if (space.nodes()[c.left].kind == Kind::kQuoteUnclosed) {
      error(
          "the condition's left operand ends at its first blank or operator character, even inside a quoted "
          "text, so its quoted text has no closing quote: running the line ends the run");
      return true;
    }
    std::string fault = malformed_operand(space);
    if (!fault.empty()) {
      error(fault);
      return true;
    }
    if (c.op == CompareOp::kNone) {
      std::string op(space.text() + c.op_text, c.op_length);
      error((op.empty() ? std::string("the condition has no operator")
                        : "the operator '" + op + "' is none a condition knows") +
            " (=, <>, <, >, <=, =>): running the line ends the run " +
            quoted(messages::kInvalidBranchCondition));
      return true;
    }
    if (c.left_type == ValueType::kAlpha && c.op != CompareOp::kEqual) check_pattern_compared(c, space);
    return false;
  }

  // Only '=' matches a pattern: any other operator compares "#", "?" and "@"
  // as the characters they are.
  void check_pattern_compared(const ConditionCode& c, const CodeSpace& space) {
    std::string_view right(line_bytes_ + c.right_column, c.right_length);
    bool in_quotes = false;
    for (char ch : right) {
      if (ch == '"') in_quotes = !in_quotes;
      if (!in_quotes || (ch != '#' && ch != '?' && ch != '@')) continue;
      std::string op(space.text() + c.op_text, c.op_length);
      std::size_t last = right.find_last_not_of(" \r\n");
      warning("the pattern character '" + std::string(1, ch) + "' in " +
              std::string(right.substr(0, last + 1)) + " is compared as itself by '" + op +
              "': only '=' matches a pattern");
      return;
    }
  }

  void check_branch(const LineDraft& line, const CodeSpace& space) {
    const BranchCode& code = line.parts.branch;
    bool never_true = false;
    if (code.conditional &&
        check_condition_line(code.condition, space, messages::kBranchCompareMismatch, &never_true))
      return;
    if (never_true) return;
    const char* what = code.call ? "call" : "branch";
    if (!code.has_label()) {
      if (code.conditional) {
        error_when_true(std::string("the ") + what +
                        " names no label: when its condition holds the run ends " +
                        quoted(messages::kInvalidLineLabel));
      }
      return;
    }
    if (code.target != nullptr) return;
    std::string note =
        missing_label_note(labels_, std::string_view(line_bytes_ + code.label_column, code.label_length));
    if (code.conditional) {
      error_when_true(note + ": when the condition holds the run ends " +
                      quoted(messages::kInvalidSubroutineLabel));
    } else {
      error(note + ": running the line ends the run " + quoted(messages::kLabelNotFound));
    }
  }

  void check_general(const LineDraft& line) {
    char c = line.command;
    if (c == ':') return;  // a directive such as :STEP+
    if (command_for(c) == nullptr) {
      if (c == '\t') {
        error(
            "the line starts with a TAB, which is no command (a blank or ':' starts a comment): running it "
            "ends the run " +
            quoted(messages::kUnknownCommand));
      } else {
        error("the line starts with \"" + c_escaped(std::string_view(&c, 1)) +
              "\", which is no command (commands are upper-case letters): running it ends the run " +
              quoted(messages::kUnknownCommand));
      }
      return;
    }
    if (line.kind == LineKind::kLookup) {
      error("the lookup command L is not implemented: running it ends the run " +
            quoted(messages::kLookupMissing));
    }
  }

  void check_transmit(const TransmitCode& code, const CodeSpace& space) {
    if (!code.has_comma) {
      error("a transmit needs a ',' before its text: running the line ends the run " +
            quoted(messages::kTransmitSyntaxError));
      return;
    }
    if (code.type != ValueType::kAlpha) {
      if (check_colon_in_quotes(nullptr)) return;
      error(std::string("a transmit sends only a text, and its operand is ") + type_name(code.type) +
            ": running the line ends the run " + quoted(messages::kInvalidTransmitType));
      return;
    }
    check_operands(space);
  }

  void check_record_write(const RecordWriteLine& parsed) {
    switch (parsed.kind) {
      case RecordWriteLine::Kind::kDefaultValue:
        error(
            "a blank after R asks for a default value record, which is not implemented: running the line "
            "ends "
            "the run; the file letter follows R directly (RA)");
        break;
      case RecordWriteLine::Kind::kRegister:
        error(
            "R$ asks for a register record, which is not implemented: running the line ends the run; R "
            "writes "
            "$0 to the file whose letter follows it (RA)");
        break;
      default:
        break;
    }
  }

  void check_file_position(const FilePositionCode& code) {
    if (code.find) return;
    switch (code.kind) {
      case PositionLine::Kind::kSyntaxError:
        error(
            "a file position is H, a file letter, '=' and a record number: running this line ends the run " +
            quoted(messages::kPositionSyntaxError));
        break;
      case PositionLine::Kind::kInvalidType:
        error("the record number of the file position is a text: running the line ends the run " +
              quoted(messages::kInvalidType));
        break;
      default:
        break;
    }
  }

  const char* image_;
  std::size_t size_;
  LabelTable labels_;
  const FindingSink& sink_;
  // The line number of each label line, in file order; a script of at most
  // kScriptLimit bytes has fewer lines than 32 bits count.
  std::vector<std::uint32_t> label_lines_;
  std::string_view line_text_;           // the current line, its line end included
  std::size_t operand_end_ = kNoColumn;  // where a stop inside a quoted text ended the operand
  // The current line's bytes in the image, where the columns of its decoded
  // parts point.
  const char* line_bytes_ = nullptr;
  std::size_t line_ = 0;
  bool always_fails_ = false;          // the current line met an error() finding
  bool findings_as_warnings_ = false;  // the current line is dead code: its faults cannot end a run
  bool holding_ = false;               // findings are held back (see run)
  bool held_overflow_ = false;         // more than kHeldMax were: the lines are checked again
  std::vector<Finding> held_;
  Flow after_doing_;  // the flow after the last line that does something and that a run reaches
};

}  // namespace

const char* severity_name(Severity severity) { return severity == Severity::kError ? "error" : "warning"; }

void check_script(const char* image, std::size_t size, const FindingSink& sink) {
  Checker(image, size, sink).run();
}

std::vector<Finding> check_script(const char* image, std::size_t size) {
  std::vector<Finding> findings;
  check_script(image, size, [&findings](const Finding& finding) { findings.push_back(finding); });
  return findings;
}

int run_check(Files& files, Console& console, Clock& clock, const Options& options, const char* env_port) {
  if (options.positional.empty()) {
    // Nothing is created: a --log whose name was forgotten took the script's.
    console.notice("--check needs the SCRIPT to check");
    return 2;
  }
  Transcript log(files, clock);
  if (!options.log_path.empty() && !open_run_log(log, console, options)) return 2;
  const std::string& path = options.positional[0];
  log.event("check " + path);
  auto tell = [&](const std::string& line) {
    console.diagnostic(line.c_str());
    log.event(line);
  };
  ScriptImage image;
  std::string why = read_script_image(files, path.c_str(), image);
  if (!why.empty()) {
    std::string text = path + ": cannot read the script: " + why;
    console.notice(text.c_str());
    log.event(text);
    log.event("end, exit status 2");
    return 2;
  }
  int status = 0;
  auto tell_finding = [&](const std::string& file, const Finding& finding) {
    tell(diagnostic_line(file, finding.line, severity_name(finding.severity), finding.text));
    if (finding.severity == Severity::kError) status = 1;
  };
  check_script(image.data(), image.size(), [&](const Finding& finding) { tell_finding(path, finding); });
  if (options.positional.size() >= 3) {
    const std::string& keys = options.positional[2];
    std::vector<char> bytes;
    std::string keys_why = read_whole_file(files, keys.c_str(), kKeystrokeScriptLimit, bytes);
    if (keys_why.empty()) {
      for (const Finding& finding : check_keystrokes(bytes)) tell_finding(keys, finding);
    } else {
      tell(keys + ": error: cannot read the keystroke script: " + keys_why);
      status = 1;
    }
  }
  // The port as a run would set it up: a sim: port's rules are read and
  // checked there.
  PortSetup port;
  std::string port_error = make_port_setup(options.port, env_port, options.line, port);
  if (!port_error.empty()) {
    std::string file;
    std::size_t line = 0;
    std::string text;
    if (split_rules_error(port_error, file, line, text)) {
      tell(diagnostic_line(file, line, "error", text));
    } else {
      console.notice(port_error.c_str());
      log.event(port_error);
    }
    status = 1;
  }
  log.event("end, exit status " + std::to_string(status));
  return log.failed() ? static_cast<int>(ExitStatus::kOutputFailed) : status;
}

}  // namespace zqt
