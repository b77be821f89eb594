// Every message a run prints on the console, byte for byte, in one place:
// the run prints from this table and the static check quotes from it.
//
// Most are printf formats: "%s" is the line that ran as the command buffer
// holds it (its line end included), "%.*s" a part of the line.
#pragma once

#include <string_view>

namespace zqt::messages {

// The start-up banner.
inline constexpr char kUsage[] = "Usage - OS2ZQT .ZQT NAME {\\PIPE\\ NAME} {SCRIP NAME}\r\n";
inline constexpr char kUsageOptional[] = "              { } optional";
inline constexpr char kFirstPass[] = "Compiling - First Pass \r\n";
inline constexpr char kLabelCount[] = "%d line lables\r\n";
inline constexpr char kSecondPass[] = "Compiling - Second Pass \r\n";
inline constexpr char kLoadingKeystrokes[] = "Loading script ";

// The execution loop.
inline constexpr char kUnknownCommand[] = "Unknown Command - %s - Aborting";
inline constexpr char kLineTooLong[] = "Line too long - %s - Aborting";
inline constexpr char kFileWriteError[] = "File Write Error %s - aborting";

// Define "D" and convert "C".
inline constexpr char kSyntaxErrorDefine[] = "Syntax error Define - %s - Aborting";
inline constexpr char kInvalidDefineMoveCopy[] = "Invalid Define Move/Copy - %s - Aborting";
inline constexpr char kInvalidConvert[] = "Invalid Convert - %s - Aborting";
inline constexpr char kInvalidDefine[] = "\r\n\r\nInvalid Define - %s - Aborting\r\n";
inline constexpr char kInvalidConvertVariable[] = "\r\n\r\nInvalid convert variable  - %s - Aborting\r\n";

// Branch "G", call "S", return "Q" and their conditions.
inline constexpr char kBranchCompareMismatch[] = "Invalid Condition Compare in subroutine - %s - Aborting";
inline constexpr char kReturnCompareMismatch[] =
    "Invalid Condition Compare in return from subroutine - %s - Aborting";
inline constexpr char kInvalidBranchCondition[] = "Invalid Branch Condition - %.*s - Aborting";
inline constexpr char kInvalidCommand[] = "Invalid command - %s - Aborting\r\n";
inline constexpr char kInvalidBranchCommand[] = "Invalid branch command - %s - Aborting\r\n";
inline constexpr char kLabelNotFound[] = "\r\nInvalid Line Label %.*s not found - aborting";
inline constexpr char kInvalidLineLabel[] = "Invalid Line Label - %s - Aborting\r\n";
inline constexpr char kInvalidSubroutineLabel[] = "Invalid Subroutine label - %s - Aborting";
inline constexpr char kOutOfStackSpace[] = "Out of Stack Space - aborting";
inline constexpr char kStackSpaceError[] = "Stack Space Error - aborting";

// Print "P", input append "I", lookup "L".
inline constexpr char kInvalidPrint[] = "Invalid Print - %s - Aborting";
inline constexpr char kInputAppendMissing[] = "I Append command not implemented yet - Aborting";
inline constexpr char kLookupMissing[] = "Lookup Record command not implemented yet - Aborting";

// Open "O", file position "H", record write "R".
inline constexpr char kFileCreateError[] = "File Create Error %s - aborting";
inline constexpr char kFileNotOpen[] = "File not open - %s - Aborting";
inline constexpr char kPositionSyntaxError[] = "Syntax Error %s - aborting";
inline constexpr char kInvalidType[] = "Invalid type - %s - Aborting";
inline constexpr char kInvalidFindRegister[] = "Invalid register in Find record location - %.*s - Aborting";
inline constexpr char kFindSyntaxError[] = "File position Syntax error - %s - Aborting";
inline constexpr char kDefaultValueRecordMissing[] = "Default value Record not implemented yet - Aborting";
inline constexpr char kRegisterRecordMissing[] = "$Register Record not implemented yet - Aborting";

// Receive "V" and transmit "X".
inline constexpr char kErrorCommunicating[] = "Error Communicating - Aborting";
inline constexpr char kInvalidTransmitType[] = "Invalid Transmit type - %s - Aborting";
inline constexpr char kTransmitSyntaxError[] = "Transmit Syntax Error - %s - Aborting\r\n";

// Operand evaluation: printed where the fault is met, before the command's
// own message.
inline constexpr char kRecordNumberUnclosed[] = "Syntax Error Get File Record Num - %.*s - Aborting";
inline constexpr char kCopySyntaxError[] = "Syntax error in %s copy command %ld - aborting";
inline constexpr char kMiddleCopySyntaxError[] = "Middle Copy Syntax Error - Aborting";
inline constexpr char kCountRegisterError[] = "Get Value Syntax Error";
inline constexpr char kCountDigitsError[] = "Get Value syntax error - Aborting";
inline constexpr char kCannotAddAlpha[] = "Cannot add alpha to numeric";
inline constexpr char kCannotDivideAlpha[] = "Cannot divide alpha to numeric";
inline constexpr char kDivisionByZero[] = "Division by zero";

// A message's name, as a reader looks it up in the run's output: its words
// before the line it shows or its " - Aborting" ("Invalid Convert"), without
// leading line ends.
constexpr std::string_view message_name(std::string_view format) {
  while (!format.empty() && (format.front() == '\r' || format.front() == '\n')) format.remove_prefix(1);
  std::size_t end = format.size();
  for (std::string_view stop : {std::string_view(" - "), std::string_view(" %")}) {
    std::size_t at = format.find(stop);
    if (at < end) end = at;
  }
  return format.substr(0, end);
}

}  // namespace zqt::messages
