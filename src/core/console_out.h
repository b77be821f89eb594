// Formatted console output of the interpreter.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "core/interpreter.h"

namespace zqt {

void out(Interpreter& st, std::string_view text);
void out(Interpreter& st, char c);
// printf-style output; at most 4095 bytes per call.
void outf(Interpreter& st, const char* format, ...) __attribute__((format(printf, 2, 3)));
void flush(Interpreter& st);

// printf-style text for an abort message.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Flushes the console and waits for one keystroke byte.
int read_key(Interpreter& st);

}  // namespace zqt
