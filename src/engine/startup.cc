#include "engine/startup.h"

#include <new>

#include "engine/console_out.h"
#include "engine/loop.h"

namespace zqt {

namespace {

// A file that cannot be sized (a pipe, a FIFO) is read to its end, up to this.
constexpr std::size_t kUnsizedFileMax = std::size_t{256} << 20;

// Reads on to the end of the file; false when it fails or is too long.
bool read_to_end(Files& files, Files::Handle handle, std::vector<char>& bytes) {
  std::size_t used = 0;
  bytes.resize(65536);
  for (;;) {
    if (used == bytes.size()) {
      if (bytes.size() >= kUnsizedFileMax) return false;
      bytes.resize(bytes.size() * 2);
    }
    std::int64_t got = files.read(handle, bytes.data() + used, bytes.size() - used);
    if (got < 0) return false;
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  bytes.resize(used);
  return true;
}

}  // namespace

bool read_whole_file(Files& files, const char* path, std::vector<char>& bytes, Console* console) {
  Files::Handle handle = files.open_existing(path);
  if (handle == Files::kNoHandle) return false;
  std::int64_t size = files.size(handle);
  bool complete = true;
  if (size > 0) {
    bytes.assign(static_cast<std::size_t>(size), '\0');
    // A short read leaves the rest of the image NUL.
    std::int64_t got = files.read_at(handle, bytes.data(), bytes.size(), 0);
    if (got < 0) complete = false;
  } else {
    complete = read_to_end(files, handle, bytes);
  }
  if (!complete && console != nullptr) {
    console->notice(format("%s: not read whole: %s", path, files.last_error()).c_str());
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

  // Memory for the script and its labels is taken before anything more is
  // shown: a script too large for it is one that cannot be loaded.
  try {
    std::vector<char> image;
    if (!read_whole_file(platform.files, args[0].c_str(), image, &platform.console)) {
      flush(st);
      return 0;
    }
    st.load_script(std::move(image));
  } catch (const std::bad_alloc&) {
    flush(st);
    platform.console.notice(format("%s: not enough memory to load the script", args[0].c_str()).c_str());
    return 0;
  }
  out(st, "Compiling - First Pass \r\n");
  outf(st, "%d line lables\r\n", static_cast<int>(st.labels.size()));
  out(st, "Compiling - Second Pass \r\n");

  if (args.size() >= 3) {
    out(st, "Loading script ");
    out(st, args[2].c_str());
    out(st, "\r\n");
    try {
      if (read_whole_file(platform.files, args[2].c_str(), st.keystrokes.data, &platform.console)) {
        st.keystrokes.data.push_back('\0');
        st.keystrokes.pos = 0;
        st.keystrokes.loaded = true;
      }
    } catch (const std::bad_alloc&) {
      st.keystrokes = KeystrokeScript{};
      platform.console.notice(
          format("%s: not enough memory to load the keystroke script", args[2].c_str()).c_str());
    }
  }
  return run_loop(st);
}

}  // namespace zqt
