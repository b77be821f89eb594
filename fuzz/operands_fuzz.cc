// The operand evaluators on any operand text, with registers, an open record
// file and a second, closed one: alpha and numeric evaluation, counts,
// record numbers and the store through PutAddr.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "commands/commands.h"
#include "fakes/fake_platform.h"
#include "values/alpha_eval.h"
#include "values/count_value.h"
#include "values/numeric_eval.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zqt::testing::Rig rig;
  rig.files.max_size = 1 << 16;
  rig.set_line("OA(5,8)\r\n");
  (void)zqt::cmd_open(rig.st);
  rig.set_line("OB(3,0)\r\n");
  (void)zqt::cmd_open(rig.st);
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
  (void)zqt::GetAddr(rig.st, text, block);
  std::int32_t hold = 0;
  (void)zqt::GetAddrNum(rig.st, text, hold);
  (void)zqt::GetValue(rig.st, text);
  std::int32_t count = 0;
  (void)zqt::read_count(rig.st, text, count);
  (void)zqt::PutAddr(rig.st, text, "VALUE", n % 2 == 0);
  return 0;
}
