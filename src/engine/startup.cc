#include "engine/startup.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "diagnostics/logged_devices.h"
#include "diagnostics/run_end.h"
#include "diagnostics/trace.h"
#include "diagnostics/transcript.h"
#include "engine/console_out.h"
#include "engine/loop.h"

namespace zqt {

namespace {

// A file that cannot be sized (a pipe, a FIFO) is read to its end, up to this.
constexpr std::size_t kUnsizedFileMax = std::size_t{256} << 20;
// A script is read in pieces of this size.
constexpr std::size_t kScriptPiece = std::size_t{256} << 10;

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

bool read_script_image(Files& files, const char* path, ScriptImage& image, Console* console,
                       LabelTable* labels) {
  Files::Handle handle = files.open_existing(path);
  if (handle == Files::kNoHandle) return false;
  std::int64_t size = files.size(handle);
  if (size <= 0) {
    // Not sized (a pipe, a FIFO) or empty: read to its end like any file.
    files.close(handle);
    std::vector<char> bytes;
    if (!read_whole_file(files, path, bytes, console)) return false;
    image = ScriptImage(bytes.size());
    if (!bytes.empty()) std::memcpy(image.data(), bytes.data(), bytes.size());
    if (labels != nullptr) labels->build(image.data(), image.size());
    return true;
  }
  image = ScriptImage(static_cast<std::size_t>(size));
  if (labels != nullptr) labels->begin(image.data());
  // Read a piece at a time, so that the labels of each piece are found
  // while it is still in the cache.
  std::size_t kept = 0;
  bool failed = false;
  while (kept < image.size()) {
    std::size_t piece = std::min(kScriptPiece, image.size() - kept);
    std::int64_t got = files.read_at(handle, image.data() + kept, piece, kept);
    if (got < 0) failed = true;
    if (got <= 0) break;
    kept += static_cast<std::size_t>(got);
    if (labels != nullptr) labels->add(kept);
    if (static_cast<std::size_t>(got) < piece) break;  // the file ended early
  }
  // A short read leaves the rest of the image NUL.
  std::memset(image.data() + kept, 0, image.size() - kept);
  if (labels != nullptr) labels->finish(image.size());
  if (failed && console != nullptr) {
    console->notice(format("%s: not read whole: %s", path, files.last_error()).c_str());
  }
  files.close(handle);
  return true;
}

void Interpreter::load_script(const std::vector<char>& bytes) {
  ScriptImage image(bytes.size());
  if (!bytes.empty()) std::memcpy(image.data(), bytes.data(), bytes.size());
  load_image(std::move(image));
}

void Interpreter::load_image(ScriptImage image) {
  LabelTable table;
  table.build(image.data(), image.size());
  load_image(std::move(image), std::move(table));
}

void Interpreter::load_image(ScriptImage image, LabelTable table) {
  script = std::move(image);
  labels = std::move(table);
  decoded.reset(script.data(), script.size(), &labels);
  line_pos = 0;
}

int run_program(Platform& platform, int argc, const char* const* argv) {
  Options options;
  for (int i = 1; i < argc; ++i) options.positional.emplace_back(argv[i]);
  return run_program(platform, options);
}

namespace {

// Tells why a file named on the command line cannot be used.
void tell_unreadable(Interpreter& st, const std::string& path, const char* what) {
  std::string text = path + ": cannot read the " + what + ": " + st.platform.files.last_error();
  st.platform.console.notice(text.c_str());
  if (st.transcript != nullptr) st.transcript->event(text);
}

int could_not_start(const Interpreter& st) {
  if (st.transcript != nullptr) st.transcript->event("end, exit status 2");
  return st.options.status ? static_cast<int>(ExitStatus::kCouldNotStart) : 0;
}

int run_script(Platform& platform, const Options& options, Transcript* transcript) {
  Interpreter st(platform);
  st.options = options;
  st.transcript = transcript;
  if (st.options.trace) {
    st.line_hook = trace_line;
    st.decoded.set_traced(true);
  }
  const std::vector<std::string>& args = st.options.positional;
  if (args.empty()) {
    out(st, "Usage - OS2ZQT .ZQT NAME {\\PIPE\\ NAME} {SCRIP NAME}\r\n");
    out(st, "              { } optional");
    flush(st);
    return could_not_start(st);
  }
  // Names are echoed whole, however long.
  out(st, args[0].c_str());
  out(st, "\r\n");

  // Memory for the script and its labels is taken before anything more is
  // shown: a script too large for it is one that cannot be loaded.
  try {
    ScriptImage image;
    LabelTable labels;
    if (!read_script_image(platform.files, args[0].c_str(), image, &platform.console, &labels)) {
      flush(st);
      tell_unreadable(st, args[0], "script");
      return could_not_start(st);
    }
    st.load_image(std::move(image), std::move(labels));
  } catch (const std::bad_alloc&) {
    flush(st);
    platform.console.notice(format("%s: not enough memory to load the script", args[0].c_str()).c_str());
    return could_not_start(st);
  }
  out(st, "Compiling - First Pass \r\n");
  outf(st, "%d line lables\r\n", static_cast<int>(st.labels.size()));
  out(st, "Compiling - Second Pass \r\n");
  if (transcript != nullptr) {
    transcript->eventf("script %s: %zu bytes, %zu label lines", args[0].c_str(), st.script.size(),
                       st.labels.size());
  }

  bool keystrokes_failed = false;
  if (args.size() >= 3) {
    out(st, "Loading script ");
    out(st, args[2].c_str());
    out(st, "\r\n");
    try {
      if (read_whole_file(platform.files, args[2].c_str(), st.keystrokes.data, &platform.console)) {
        st.keystrokes.data.push_back('\0');
        st.keystrokes.pos = 0;
        st.keystrokes.loaded = true;
        if (transcript != nullptr) transcript->eventf("keystroke script %s loaded", args[2].c_str());
      } else {
        // The run goes on without it, as it always has.
        flush(st);
        tell_unreadable(st, args[2], "keystroke script");
        keystrokes_failed = true;
      }
    } catch (const std::bad_alloc&) {
      st.keystrokes = KeystrokeScript{};
      platform.console.notice(
          format("%s: not enough memory to load the keystroke script", args[2].c_str()).c_str());
      keystrokes_failed = true;
    }
  }
  int status = run_loop(st);
  // A run that otherwise ended well still did not have the input it was given.
  if (keystrokes_failed && st.options.status && status == 0)
    status = static_cast<int>(ExitStatus::kCouldNotStart);
  return status;
}

}  // namespace

int run_program(Platform& platform, const Options& options) {
  if (options.log_path.empty()) return run_script(platform, options, nullptr);
  Transcript log(platform.files, platform.clock);
  if (!log.open(options.log_path.c_str())) {
    std::string text = options.log_path + ": cannot write the log: " + platform.files.last_error();
    platform.console.notice(text.c_str());
    return 2;
  }
  std::string command = "start zqt";
  for (const std::string& arg : options.positional) command += " " + arg;
  log.event(command);
  LoggedKeyboard keyboard(platform.keyboard, log);
  LoggedSerial serial(platform.serial, log);
  Platform logged{platform.console, keyboard, platform.files, platform.clock, platform.speaker, serial};
  return run_script(logged, options, &log);
}

}  // namespace zqt
