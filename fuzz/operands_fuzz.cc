// The operand evaluators on any operand text, with registers, an open record
// file and a second, closed one: alpha and numeric evaluation, counts,
// record numbers and the store into a record field.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "commands/commands.h"
#include "fakes/fake_platform.h"
#include "fakes/run_line.h"
#include "values/count_value.h"
#include "values/operand_code.h"
#include "values/operand_from_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zqt::testing::Rig rig;
  rig.files.max_size = 1 << 16;
  rig.set_line("OA(5,8)\r\n");
  (void)zqt::run_line(rig.st);
  rig.set_line("OB(3,0)\r\n");
  (void)zqt::run_line(rig.st);
  rig.files.contents["{ZQT-A}.ZQB"] = std::string("12AB\0\0\0\0HELLO", 13);
  const char* texts[] = {"12345", "-7", "ABC", ""};
  for (std::size_t i = 0; i < rig.st.regs.str.size(); ++i) zqt::assign_text(rig.st.regs.str[i], texts[i % 4]);
  for (std::size_t i = 0; i < rig.st.regs.num.size(); ++i)
    rig.st.regs.num[i] = static_cast<std::int32_t>(i * 7 - 20);

  // An operand is at most one line: the command buffer's length, NUL-terminated.
  char text[zqt::kInstrSize];
  std::size_t n = std::min(size, sizeof text - 1);
  std::memcpy(text, data, n);
  text[n] = '\0';

  zqt::ResultBlock block{};
  zqt::EvalFault fault;
  (void)zqt::testing::eval_alpha_text(rig.st, text, block, fault);
  std::int32_t hold = 0;
  zqt::EvalFault numeric_fault;
  (void)zqt::testing::eval_numeric_text(rig.st, text, hold, numeric_fault);
  std::int32_t count = 0;
  (void)zqt::eval_count(rig.st, zqt::parse_count(text, text + n), count);
  (void)zqt::read_count(rig.st, text, count);
  (void)zqt::testing::put_field_text(rig.st, text, "VALUE", n % 2 == 0);
  return 0;
}
