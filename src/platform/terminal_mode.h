// The keyboard terminal's mode: raw while the program runs, restored on
// every way out (normal end, exit, fatal signals, a stop with Ctrl-Z).
#pragma once

#include <termios.h>

namespace zqt {

// The mode for reading single keystrokes, made from the terminal's own mode:
// no echo, no line editing, no CR/LF translation, no XON/XOFF on input, all
// eight bits; signal keys (Ctrl-C) keep working and output is left as it was.
termios raw_key_mode(const termios& original);

// Saves the mode of the terminal on `fd` and switches it to raw_key_mode(),
// after installing the restore on exit and on a stop with Ctrl-Z. Does nothing while
// raw mode is on already. False when `fd` is no terminal or its mode cannot
// be set.
bool enter_raw_mode(int fd);

// Puts the saved mode back. Does nothing when the mode is not switched, so it
// can run any number of times; async-signal-safe.
void restore_terminal_mode();

// True while the terminal is in raw mode.
bool terminal_is_raw();

}  // namespace zqt
