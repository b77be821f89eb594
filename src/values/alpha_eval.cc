/*
 * Compiles an operand text into a CodeSpace of its own and runs it at once, so the compiled code
 * lasts only for the call.
 */
#include "values/alpha_eval.h"

namespace zqt {

char* GetAddr(Interpreter& st, const char* text, ResultBlock& block, EvalFault& fault) {
  CodeSpace code;
  std::uint32_t at = code.compile_alpha(text);
  return eval_alpha(st, code.view(), at, block, fault);
}

bool PutAddr(Interpreter& st, const char* text, const char* value, bool make_current) {
  CodeSpace code;
  std::uint32_t at = code.compile_alpha(text);
  return put_field(st, code.view(), at, value, make_current) == FieldStore::kStored;
}

}  // namespace zqt
