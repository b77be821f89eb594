/*
 * Keeps a log file of one-line events and supplies the escaping and key names used in them.
 * Transcript::open must succeed before anything is written; until then event, eventf and line do
 * nothing. Both event forms add a time stamp, line does not, and all end in write_line, which
 * appends the whole line in one call. The first failed append sets failed_, and from then on
 * events are dropped while the run continues.
 */
#include "diagnostics/transcript.h"

#include <cstdarg>
#include <cstdio>

#include "platform/key_decoder.h"

namespace zqt {

Transcript::~Transcript() {
  if (is_open()) files_.close(handle_);
}

// Accepts two forms of first line. In "       0 start zqt --log", the spaces and the digit are
// skipped, then " start zqt" must follow, and after it a space, an LF or the end. So "0 start
// zqtx" is refused, as is a line with no digits.
bool is_transcript_head(std::string_view head) {
  std::size_t i = head.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  std::size_t digits = i;
  while (i < head.size() && head[i] >= '0' && head[i] <= '9') ++i;
  // A JSON Lines transcript: {"ms":0,"time":"...","kind":"start",...
  if (head.substr(0, 6) == "{\"ms\":") return head.find(",\"kind\":\"start\"") != std::string_view::npos;
  constexpr std::string_view kStart = " start zqt";
  if (i == digits || head.substr(i, kStart.size()) != kStart) return false;
  i += kStart.size();
  return i == head.size() || head[i] == ' ' || head[i] == '\n';
}

std::string Transcript::open(const char* path, bool append, const std::vector<KeptFile>& kept) {
  AppendTarget target;
  Files::Handle handle = files_.open_append(path, target);
  if (handle == Files::kNoHandle) return files_.last_error();
  // The reason is passed by value, so last_error() is read before the close, which could otherwise
  // change it.
  auto refuse = [&](std::string why) {
    files_.close(handle);
    return why;
  };
  for (const KeptFile& file : kept) {
    FileId id;
    // Files are compared by identity, not by path, so another name for the script is caught too. A
    // kept file that cannot be identified is passed over.
    if (files_.identify(file.path.c_str(), id) && id == target.id)
      return refuse("it is " + std::string(file.what));
  }
  // An empty file or one that is not regular, such as a FIFO, needs no look at its content.
  if (target.regular && target.size > 0) {
    // Only a transcript may be written over or on.
    char head[128];
    std::int64_t got = target.readable ? files_.read_at(handle, head, sizeof head, 0) : -1;
    if (got < 0) return refuse("it is not empty and cannot be read to tell that it is a transcript");
    if (!is_transcript_head(std::string_view(head, static_cast<std::size_t>(got))))
      return refuse("it holds something other than a transcript of zqt");
    // Truncation waits until every check has passed, so a refused file keeps its content.
    if (!append && !files_.truncate(handle)) return refuse(files_.last_error());
  }
  handle_ = handle;
  id_ = target.id;
  path_ = path;
  failed_ = false;
  // Stamps count from here, so opening the file is not part of the run's time.
  start_ms_ = clock_.monotonic_ms();
  return {};
}

void Transcript::event(std::string_view text) {
  if (!is_open() || failed_) return;
  char stamp[32];
  int n = std::snprintf(stamp, sizeof stamp, "%8llu ", static_cast<unsigned long long>(elapsed_ms()));
  line_.assign(stamp, n > 0 ? static_cast<std::size_t>(n) : 0);
  line_.append(text);
  write_line();
}

void Transcript::line(std::string_view text) {
  if (!is_open() || failed_) return;
  line_.assign(text);
  write_line();
}

void Transcript::write_line() {
  // A short write counts as a failure too, since it leaves an incomplete line.
  line_.push_back('\n');
  // One write at the end of the file for each event: what is written stays
  // written, and runs that share the file keep their events whole.
  if (files_.append(handle_, line_.data(), line_.size()) == static_cast<std::int64_t>(line_.size())) return;
  failed_ = true;
  if (console_ != nullptr) {
    std::string notice =
        path_ + ": cannot write the transcript: " + files_.last_error() + "; it ends here, the run goes on";
    console_->notice(notice.c_str());
  }
}

void Transcript::eventf(const char* format, ...) {
  if (!is_open()) return;
  char buffer[4096];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the length the full text would have had, so a longer text is cut to the 4095
  // bytes that fit before the NUL.
  std::size_t len =
      static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1;
  event(std::string_view(buffer, len));
}

std::string c_escaped(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    // Without the unsigned value, a byte above 0x7F could be negative where char is signed and
    // print as more than two hex digits. The byte 0xE9 gives \xE9, which with its NUL fills hex
    // exactly.
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '\r':
        text += "\\r";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\t':
        text += "\\t";
        break;
      case '\\':
        text += "\\\\";
        break;
      case '"':
        text += "\\\"";
        break;
      default:
        if (u >= 0x20 && u < 0x7F) {
          text += c;
        } else {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", u);
          text += hex;
        }
    }
  }
  return text;
}

// Unlike c_escaped, this leaves backslashes, quotes and TAB as they are, so text that is already
// escaped is not escaped twice.
std::string terminal_safe(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 0x20 && u < 0x7F) || c == '\t') {
      shown += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      shown += hex;
    }
  }
  return shown;
}

std::string key_name(int key) {
  switch (key) {
    case '\r':
      return "Enter";
    case 8:
      return "Backspace";
    case 27:
      return "Esc";
    case '\t':
      return "Tab";
    default:
      break;
  }
  return "\"" + c_escaped(std::string(1, static_cast<char>(key))) + "\"";
}

std::string extended_key_label(int scan_code) {
  // The range is tested before the narrowing cast: 300 would otherwise wrap to 44 and get another
  // key's name. It becomes "scan 300" instead.
  const char* name =
      scan_code >= 0 && scan_code < 256 ? extended_key_name(static_cast<std::uint8_t>(scan_code)) : nullptr;
  return name != nullptr ? name : "scan " + std::to_string(scan_code);
}

}  // namespace zqt
