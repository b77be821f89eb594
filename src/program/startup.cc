#include "program/startup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/console_out.h"
#include "core/script_files.h"
#include "diagnostics/json_transcript.h"
#include "diagnostics/logged_devices.h"
#include "diagnostics/run_log.h"
#include "diagnostics/transcript.h"
#include "engine/exit_status.h"
#include "engine/loop.h"
#include "language/run_messages.h"
#include "platform/whole_file.h"
#include "program/run_observers.h"
#include "values/record_sync.h"

namespace zqt {

int run_program(Platform& platform, int argc, const char* const* argv) {
  Options options;
  for (int i = 1; i < argc; ++i) options.positional.emplace_back(argv[i]);
  return run_program(platform, options);
}

namespace {

// The transcript a run writes, in one of its two forms (or none).
struct RunLogs {
  Transcript* text = nullptr;
  JsonTranscript* json = nullptr;
};

// Tells why a file named on the command line cannot be used.
void tell_unreadable(Interpreter& st, const RunLogs& logs, const std::string& path, const char* what,
                     const std::string& why) {
  std::string text = path + ": cannot read the " + what + ": " + why;
  st.platform.console.notice(text.c_str());
  if (logs.text != nullptr) logs.text->event(text);
  if (logs.json != nullptr) logs.json->notice(text);
}

int could_not_start(const Interpreter& st, const RunLogs& logs) {
  if (logs.text != nullptr) logs.text->event("end, exit status 2");
  if (logs.json != nullptr) logs.json->could_not_start();
  return st.options.no_status ? 0 : static_cast<int>(ExitStatus::kCouldNotStart);
}

// Memory ran out while the script ran: what it printed and stored is kept,
// and the run ends with a word of its own.
int out_of_memory(Interpreter& st, const RunLogs& logs) {
  flush(st);
  (void)sync_record_files(st);
  st.platform.console.notice("out of memory: the run ends");
  if (logs.text != nullptr) logs.text->event("end, out of memory, exit status 7");
  if (logs.json != nullptr) logs.json->notice("out of memory: the run ends");
  return static_cast<int>(ExitStatus::kOutOfMemory);
}

int run_script(Platform& platform, const Options& options, const RunLogs& logs, const Transcript* file) {
  // On the heap, not the stack: the stack's start moves by 16 bytes from run
  // to run, and with it which of the run state's bytes share their offset in
  // a page with the decoded lines the loop reads, which made a counting loop
  // a fifth slower in some runs and not in others.
  auto state = std::make_unique<Interpreter>(platform);
  Interpreter& st = *state;
  st.options = options;
  if (file != nullptr && file->is_open()) st.transcript_file = file->file_id();
  RunObservers observers(logs.text, logs.json, st.options.trace);
  observers.install(st);
  const std::vector<std::string>& args = st.options.positional;
  if (args.empty()) {
    out(st, messages::kUsage);
    out(st, messages::kUsageOptional);
    flush(st);
    platform.console.notice("no SCRIPT given; 'zqt --help' lists the options");
    return could_not_start(st, logs);
  }
  // --quiet leaves out the start-up lines, and only them.
  const bool banner = !st.options.quiet;
  // Names are echoed whole, however long.
  if (banner) {
    out(st, args[0].c_str());
    out(st, "\r\n");
  }

  // Memory for the script and its labels is taken before anything more is
  // shown: a script too large for it is one that cannot be loaded.
  try {
    ScriptImage image;
    LabelTable labels;
    std::string why = read_script_image(platform.files, args[0].c_str(), image, &labels);
    if (!why.empty()) {
      flush(st);
      tell_unreadable(st, logs, args[0], "script", why);
      return could_not_start(st, logs);
    }
    st.load_image(std::move(image), std::move(labels));
  } catch (const std::bad_alloc&) {
    flush(st);
    platform.console.notice(format("%s: not enough memory to load the script", args[0].c_str()).c_str());
    return could_not_start(st, logs);
  }
  if (banner) {
    out(st, messages::kFirstPass);
    outf(st, messages::kLabelCount, static_cast<int>(st.labels.size()));
    out(st, messages::kSecondPass);
  }
  if (logs.text != nullptr) {
    logs.text->eventf("script %s: %zu bytes, %zu label lines", args[0].c_str(), st.script.size(),
                      st.labels.size());
  }
  if (logs.json != nullptr) logs.json->script_loaded(args[0], st.script.size(), st.labels.size());

  if (args.size() >= 3) {
    if (banner) {
      out(st, messages::kLoadingKeystrokes);
      out(st, args[2].c_str());
      out(st, "\r\n");
    }
    try {
      std::string why =
          read_whole_file(platform.files, args[2].c_str(), kKeystrokeScriptLimit, st.keystrokes.data);
      if (why.empty()) {
        st.keystrokes.data.push_back('\0');
        st.keystrokes.pos = 0;
        st.keystrokes.loaded = true;
        if (logs.text != nullptr) logs.text->eventf("keystroke script %s loaded", args[2].c_str());
        if (logs.json != nullptr) logs.json->keystrokes_loaded(args[2]);
      } else {
        // The run goes on without it, as it always has.
        flush(st);
        tell_unreadable(st, logs, args[2], "keystroke script", why);
        st.keystrokes.unreadable = true;
      }
    } catch (const std::bad_alloc&) {
      st.keystrokes = KeystrokeScript{};
      st.keystrokes.unreadable = true;
      platform.console.notice(
          format("%s: not enough memory to load the keystroke script", args[2].c_str()).c_str());
    }
  }
  // --wait-port: the script begins once its port is there and free.
  if (st.options.wait_port && !platform.serial.open(kPortName)) {
    flush(st);
    if (logs.text != nullptr) logs.text->event("end, the port could not be had, exit status 4");
    if (logs.json != nullptr) logs.json->could_not_start(static_cast<int>(ExitStatus::kPortUnusable));
    return st.options.no_status ? 0 : static_cast<int>(ExitStatus::kPortUnusable);
  }
  int status;
  try {
    status = run_loop(st);
  } catch (const std::bad_alloc&) {
    status = out_of_memory(st, logs);
  }
  return status;
}

// A run whose screen output or transcript was not all written ends with a
// status of its own, whatever else happened, unless a signal stopped it.
int with_output_status(Platform& platform, const Transcript* log, int status) {
  platform.console.flush();
  bool lost = platform.console.failed() || (log != nullptr && log->failed());
  if (lost && status < 128) return static_cast<int>(ExitStatus::kOutputFailed);
  return status;
}

}  // namespace

int run_program(Platform& platform, const Options& options) {
  // Without a script there is no run to keep a transcript of: the usage
  // text is shown and nothing is created (a --log whose name was forgotten
  // has taken the script's name).
  if (options.log_path.empty() || options.positional.empty())
    return with_output_status(platform, nullptr, run_script(platform, options, RunLogs{}, nullptr));
  Transcript log(platform.files, platform.clock);
  if (!open_run_log(log, platform.console, options)) return static_cast<int>(ExitStatus::kCouldNotStart);
  if (options.log_jsonl) {
    JsonTranscript json(log, platform.clock);
    const char* env_port = std::getenv("ZQT_COM2");
    json.started(options, !options.port.empty() ? options.port : env_port != nullptr ? env_port : "");
    LoggedKeyboard keyboard(platform.keyboard, json);
    LoggedSerial serial(platform.serial, json);
    Platform logged{platform.console, keyboard, platform.files, platform.clock, platform.speaker, serial};
    return with_output_status(platform, &log, run_script(logged, options, RunLogs{nullptr, &json}, &log));
  }
  log.event(transcript_header(options, std::getenv("ZQT_COM2"), platform.clock.wall_clock_ms()));
  TextTraffic traffic(log);
  LoggedKeyboard keyboard(platform.keyboard, traffic);
  LoggedSerial serial(platform.serial, traffic);
  Platform logged{platform.console, keyboard, platform.files, platform.clock, platform.speaker, serial};
  return with_output_status(platform, &log, run_script(logged, options, RunLogs{&log, nullptr}, &log));
}

}  // namespace zqt
