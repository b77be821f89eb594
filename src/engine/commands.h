// The command handlers, one per command letter. Each reads the current line
// from `st.instr` and tells the loop how to go on.
#pragma once

#include <cstdint>

#include "engine/interpreter.h"
#include "engine/outcome.h"

namespace zqt {

Outcome cmd_accept(Interpreter& st);          // A
Outcome cmd_beep(Interpreter& st);            // B
Outcome cmd_convert(Interpreter& st);         // C
Outcome cmd_define(Interpreter& st);          // D
Outcome cmd_branch(Interpreter& st);          // G and S
Outcome cmd_file_position(Interpreter& st);   // H
Outcome cmd_input_append(Interpreter& st);    // I
Outcome cmd_lookup(Interpreter& st);          // L
Outcome cmd_numeric_accept(Interpreter& st);  // N
Outcome cmd_open(Interpreter& st);            // O
Outcome cmd_print(Interpreter& st);           // P
Outcome cmd_return(Interpreter& st);          // Q
Outcome cmd_record_write(Interpreter& st);    // R
Outcome cmd_receive(Interpreter& st);         // V
Outcome cmd_wait(Interpreter& st);            // W
Outcome cmd_transmit(Interpreter& st);        // X

}  // namespace zqt

namespace zqt {

// The milliseconds a wait command line asks for.
std::uint32_t wait_duration_ms(const char* line);

}  // namespace zqt
