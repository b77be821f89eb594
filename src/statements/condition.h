// Comparison conditions: left operand, operator, right operand.
#pragma once

namespace zqt {

// The operator characters: "=", "+", "-", ">", "<" and the blank.
inline bool Condition(char c) { return c == '=' || c == '+' || c == '-' || c == '>' || c == '<' || c == ' '; }

}  // namespace zqt
