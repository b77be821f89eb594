/*
 * Turns two run events into notes and delivers each note once. Both handlers check what they have
 * already told, then hand the text to tell, which logs it at once and either prints it or queues
 * it in held_. The two end-of-run handlers empty that queue, so a queued note reaches the console
 * only when one of them is called.
 */
#include "diagnostics/run_hints.h"

#include <algorithm>

#include "diagnostics/run_end.h"
#include "diagnostics/transcript.h"

namespace zqt {

std::string line_feed_hint(std::string_view received, bool more) {
  std::string text = "the receive timed out although \"" + c_escaped(received) +
                     (more ? "\"... came" : "\" came") +
                     ": without --crlf a reply ends only at a CR that is the last byte come so far, and ";
  // The choice rests on `received` alone: "OK\r\n" gives the first wording, "OK\n" the second.
  text += received.find("\r\n") != std::string_view::npos
              ? "this device sends an LF after the CR (its lines end in CR LF)"
              : "this device ends its lines with LF alone";
  return text + "; try --crlf, which ends a reply at CR or LF";
}

std::string new_file_hint(std::string_view file_name) {
  return std::string(file_name) +
         " was created empty by this run (the open command creates a missing file), and this line reads it "
         "before anything was written into it: did you forget to copy it here?";
}

void RunHints::receive_passed_line_feed(Interpreter& st, std::string_view received, bool more) {
  if (line_feed_told_) return;
  line_feed_told_ = true;
  tell(st, line_feed_hint(received, more));
}

void RunHints::new_file_read(Interpreter& st, const RecordFile& file) {
  // Files are told apart by name, so a second read of one file adds nothing while another new file
  // still gets its own note.
  if (std::find(new_files_told_.begin(), new_files_told_.end(), file.file_name) != new_files_told_.end())
    return;
  new_files_told_.push_back(file.file_name);
  tell(st, new_file_hint(file.file_name));
}

void RunHints::tell(Interpreter& st, const std::string& text) {
  std::string line = diagnostic_line(script_name(st), line_number(st, running_line_start(st)), "note", text);
  if (transcript_ != nullptr) transcript_->event(line);
  if (st.platform.console.diagnostics_on_screen()) {
    held_.push_back(std::move(line));
  } else {
    st.platform.console.diagnostic(line.c_str());
  }
}

void RunHints::tell_held(Interpreter& st) {
  for (const std::string& line : held_) st.platform.console.diagnostic(line.c_str());
  // Emptying the queue keeps a later end event from printing the same notes again.
  held_.clear();
}

void RunHints::run_ended(Interpreter& st, int) { tell_held(st); }

void RunHints::run_stopped(Interpreter& st, int) { tell_held(st); }

}  // namespace zqt
