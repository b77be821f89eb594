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
  decoded.reset(script.data(), script.size(), &labels);
  line_pos = 0;
}

int run_program(Platform& platform, int argc, const char* const* argv) {
  Options options;
  for (int i = 1; i < argc; ++i) options.positional.emplace_back(argv[i]);
  return run_program(platform, options);
}

int run_program(Platform& platform, const Options& options) {
  Interpreter st(platform);
  st.options = options;
  const std::vector<std::string>& args = st.options.positional;
  if (args.empty()) {
    out(st, "Usage - OS2ZQT .ZQT NAME {\\PIPE\\ NAME} {SCRIP NAME}\r\n");
    out(st, "              { } optional");
    flush(st);
    return 0;
  }
  // Names are echoed whole, however long.
  out(st, args[0].c_str());
  out(st, "\r\n");

  std::vector<char> image;
  if (!read_whole_file(platform.files, args[0].c_str(), image)) {
    flush(st);
    return 0;
  }
  out(st, "Compiling - First Pass \r\n");
  st.load_script(std::move(image));
  outf(st, "%d line lables\r\n", static_cast<int>(st.labels.size()));
  out(st, "Compiling - Second Pass \r\n");

  if (args.size() >= 3) {
    out(st, "Loading script ");
    out(st, args[2].c_str());
    out(st, "\r\n");
    if (read_whole_file(platform.files, args[2].c_str(), st.keystrokes.data)) {
      st.keystrokes.data.push_back('\0');
      st.keystrokes.pos = 0;
      st.keystrokes.loaded = true;
    }
  }
  return run_loop(st);
}

}  // namespace zqt
