// The command line: options before the positional arguments
// SCRIPT [PIPE [KEYSTROKES]]. Without options a run is exactly the plain
// interpreter; every option adds output on standard error, in a file the user
// names, or a behaviour the user asks for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqt {

struct Options {
  bool help = false;                // --help: full usage on standard output
  bool version = false;             // --version
  bool keys = false;                // --keys: show what the keys of this terminal decode to
  bool check = false;               // --check: report faults of SCRIPT without running it
  bool quiet = false;               // --quiet: no start-up banner on standard output
  bool no_status = false;           // --no-status: every run that ends by itself exits 0
  bool trace = false;               // --trace: each executed line and what it did
  bool crlf = false;                // --crlf: a reply line ends at CR or LF
  bool share_port = false;          // --share-port: hold the device shared, not exclusively
  bool wait_port = false;           // --wait-port[=SECONDS]: wait for the port to be there and free
  std::uint32_t wait_port_s = 0;    // ... at most this long; 0: no limit
  bool sync = false;                // --sync: each record write is on the disk before the script goes on
  std::string log_path;             // --log FILE: transcript of the run; empty: none
  bool log_jsonl = false;           // --log-format jsonl: the transcript as JSON Lines
  bool log_append = false;          // --log-append FILE: the transcript goes on after an earlier one
  std::string port;                 // --port COM2=SPEC: its SPEC text; empty: ZQT_COM2 or the default
  std::string line;                 // --line SPEED,FORMAT,FLOW; empty: 9600,8N1,xonxoff
  std::uint32_t rx_timeout_s = 30;  // --rx-timeout SECONDS: a receive's time-out
  std::string directory;            // -C DIR, --directory DIR: run as if started in DIR; empty: here

  // Station tools that run instead of a script.
  bool list_ports = false;     // --list-ports: the serial devices of this machine
  std::string export_records;  // --export-records FILE:LENGTH: records as CSV on standard output
  std::string import_records;  // --import-records FILE:LENGTH: CSV on standard input into records
  bool all_records = false;    // --all-records: the export shows empty records too
  bool json = false;           // --json: the tools write and read JSON Lines instead

  // The whole command line, argv[0] included, for the transcript's header.
  std::vector<std::string> command_line;
  // The positional arguments: SCRIPT, PIPE, KEYSTROKES (as many as given).
  std::vector<std::string> positional;
  // Not an option: the rule file of a sim: port (from --port or ZQT_COM2),
  // which the log must never replace; set once the port is chosen.
  std::string sim_rules;
};

// Parses argv. Returns an empty text on success, otherwise the error to show
// (with the usage hint) and exit 2 with.
std::string parse_options(int argc, char** argv, Options& options);

// The full usage text --help prints.
const char* help_text();

// The version, from the build.
const char* version_text();

// Each long option with its argument name and its one-line description, in the
// order --help lists them: the one list the help text and the manual share.
struct OptionDoc {
  const char* name;      // "port"
  const char* argument;  // "COM2=SPEC", or nullptr for a flag
  const char* summary;
  char short_name = 0;  // 'h' for -h, or 0 when there is none
};
const std::vector<OptionDoc>& option_docs();

}  // namespace zqt
