// The ten string registers $0..$9 and the ten numeric registers #0..#9.
#pragma once

#include <array>
#include <cstdint>

namespace zqt {

// A string register holds a NUL-terminated text of at most 255 characters.
inline constexpr std::size_t kStrRegSize = 256;
inline constexpr std::size_t kStrRegMaxLen = kStrRegSize - 1;
inline constexpr int kRegisterCount = 10;
inline constexpr int kNumWorkSlots = 4;

using StrRegister = std::array<char, kStrRegSize>;

struct Registers {
  std::array<StrRegister, kRegisterCount> str{};  // all empty at start
  // All 0 at start. Past the ten registers lie the slots where the engine
  // keeps a calculation's partial values; no command reads them.
  std::array<std::int32_t, kRegisterCount + kNumWorkSlots> num{};
};

// Appends one character to a string register, dropping it when the register
// is full. Returns whether it was stored.
bool append_char(StrRegister& reg, char c);
// Appends a NUL-terminated text, as much of it as fits.
void append_text(StrRegister& reg, const char* text);
// Replaces the register's text with (at most 255 characters of) `text`.
void assign_text(StrRegister& reg, const char* text);
// The same for a text whose length is known.
void assign_text(StrRegister& reg, const char* text, std::size_t length);
// Length of the register's text.
std::size_t text_length(const StrRegister& reg);

}  // namespace zqt
