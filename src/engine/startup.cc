#include "engine/startup.h"

#include "engine/console_out.h"
#include "engine/loop.h"

namespace zqt {

bool read_whole_file(Files& files, const char* path, std::vector<char>& bytes) {
  Files::Handle handle = files.open_existing(path);
  if (handle == Files::kNoHandle) return false;
  std::int64_t size = files.size(handle);
  bytes.assign(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (!bytes.empty()) {
    // A short read leaves the rest of the image NUL.
    std::int64_t got = files.read_at(handle, bytes.data(), bytes.size(), 0);
    if (got < 0) got = 0;
    for (std::size_t i = static_cast<std::size_t>(got); i < bytes.size(); ++i) bytes[i] = '\0';
  }
  files.close(handle);
  return true;
}

void Interpreter::load_script(std::vector<char> image) {
  script = std::move(image);
  labels.build(script.data(), script.size());
  line_pos = 0;
}

int run_program(Platform& platform, int argc, const char* const* argv) {
  Interpreter st(platform);
  if (argc < 2) {
    out(st, "Usage - OS2ZQT .ZQT NAME {\\PIPE\\ NAME} {SCRIP NAME}\r\n");
    out(st, "              { } optional");
    flush(st);
    return 0;
  }
  // Names are echoed whole, however long.
  out(st, argv[1]);
  out(st, "\r\n");

  std::vector<char> image;
  if (!read_whole_file(platform.files, argv[1], image)) {
    flush(st);
    return 0;
  }
  out(st, "Compiling - First Pass \r\n");
  st.load_script(std::move(image));
  outf(st, "%d line lables\r\n", static_cast<int>(st.labels.size()));
  out(st, "Compiling - Second Pass \r\n");

  if (argc >= 4) {
    out(st, "Loading script ");
    out(st, argv[3]);
    out(st, "\r\n");
    if (read_whole_file(platform.files, argv[3], st.keystrokes.data)) {
      st.keystrokes.data.push_back('\0');
      st.keystrokes.pos = 0;
      st.keystrokes.loaded = true;
    }
  }
  return run_loop(st);
}

}  // namespace zqt
