// The open file command: "O" letter "(" count "," length ")" opens or creates
// {ZQT-letter}.ZQB; "O" letter "\"" name "\"" "(" count "," length ")" opens or
// creates the named file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "core/console_out.h"
#include "language/run_messages.h"

namespace zqt {
namespace {

struct OpenForm {
  using Kind = OpenCode::Kind;
  Kind kind = Kind::kNothing;
  int index = -1;  // record file index
  std::string name;
  std::int64_t count = 0;
  std::int64_t length = 0;
};

// atoi-style: blanks, an optional sign, then digits (none give 0).
std::int64_t read_number(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::int64_t value = 0;
  while (p < end && *p >= '0' && *p <= '9' && value <= INT32_MAX) value = value * 10 + (*p++ - '0');
  return negative ? -value : value;
}

// Reads "count , length )" from `p`; false when the "," or ")" is missing.
bool read_sizes(const char* p, OpenForm& form) {
  const char* comma = std::strchr(p, ',');
  if (comma == nullptr) return false;
  const char* close = std::strchr(comma + 1, ')');
  if (close == nullptr) return false;
  form.count = read_number(p, comma);
  form.length = read_number(comma + 1, close);
  return true;
}

OpenForm parse_open(const char* line) {
  OpenForm form;
  char letter = line[1];
  if (letter == '\0') return form;
  char selector = line[2];
  if (selector != '(' && selector != '"') return form;
  form.index = record_index(letter);
  form.kind = OpenForm::Kind::kError;
  if (form.index < 0) return form;
  const char* sizes = nullptr;
  if (selector == '(') {
    char name[16];
    std::snprintf(name, sizeof name, "{ZQT-%c}.ZQB", letter);
    form.name = name;
    sizes = line + 3;
  } else {
    const char* close = std::strchr(line + 3, '"');
    if (close == nullptr) return form;
    form.name.assign(line + 3, close);
    sizes = close + 1;
    if (*sizes != '\0') ++sizes;  // the character after the name, normally "("
  }
  if (!read_sizes(sizes, form) || form.count < 0 || form.length < 0 || form.count > UINT32_MAX ||
      form.length > UINT32_MAX || form.name.empty())
    return form;
  form.kind = selector == '(' ? OpenForm::Kind::kShort : OpenForm::Kind::kNamed;
  return form;
}

}  // namespace

void decode_open(const char* line, OpenCode& code, CodeSpace& space) {
  OpenForm form = parse_open(line);
  code.kind = form.kind;
  if (form.kind != OpenCode::Kind::kShort && form.kind != OpenCode::Kind::kNamed) return;
  code.index = static_cast<std::uint8_t>(form.index);
  code.name = space.store_text(form.name.data(), form.name.size());
  code.name_length = static_cast<std::uint32_t>(form.name.size());
  code.count = static_cast<std::uint32_t>(form.count);
  code.length = static_cast<std::uint32_t>(form.length);
}

Outcome run_open(Interpreter& st, const OpenCode& code, CodeView view) {
  if (code.kind == OpenCode::Kind::kNothing) return Outcome::next();
  Outcome failed = Outcome::abort(format(messages::kFileCreateError, st.line()));
  if (code.kind == OpenCode::Kind::kError) return failed;
  OpenForm form{code.kind, code.index, std::string(view.text + code.name, code.name_length), code.count,
                code.length};

  Files& files = st.platform.files;
  auto cannot = [&](const char* what) {
    st.platform.console.notice(
        format("%s: cannot %s: %s", form.name.c_str(), what, files.last_error()).c_str());
    return failed;
  };
  bool created = false;
  Files::Handle handle = files.open_or_create(form.name.c_str(), created);
  if (handle == Files::kNoHandle) return cannot("open");
  FileId id;
  if (st.transcript_file && files.identify(handle, id) && id == *st.transcript_file) {
    files.close(handle);
    st.platform.console.notice(
        format("%s: cannot open: it is the transcript of this run", form.name.c_str()).c_str());
    return failed;
  }
  // A new file starts as `count` records of zero bytes, its space taken at
  // once: a size the file system cannot hold fails here, not on a later write.
  std::uint64_t bytes = static_cast<std::uint64_t>(form.count) * static_cast<std::uint64_t>(form.length);
  if (created && form.kind == OpenForm::Kind::kShort && !files.reserve(handle, bytes)) {
    Outcome result = cannot("create");
    files.close(handle);
    (void)files.remove(form.name.c_str());
    return result;
  }
  RecordFile& file = st.records[static_cast<std::size_t>(form.index)];
  if (file.is_open()) files.close(file.handle);
  file.file_name = form.name;
  file.handle = handle;
  file.created = created;
  file.new_unwritten = created;
  file.num_rec = static_cast<std::uint32_t>(form.count);
  file.rec_len = static_cast<std::uint32_t>(form.length);
  // Never empty, so even a record length of 0 has a buffer to point at.
  file.rec_data.assign(std::max<std::size_t>(file.read_length(), 1), '\0');
  if (form.kind == OpenForm::Kind::kShort) file.rec_pos = 0;
  return Outcome::next();
}

}  // namespace zqt
