/*
 * Turns the command line into an Options value and supplies the usage and version texts.
 * parse_options lets getopt_long walk argv against kLongOptions, and a switch on the returned
 * OptionId writes the matching field or returns an error text at the first bad argument. help_text
 * lays out the list that option_docs keeps, apart from the table getopt reads. A new option
 * therefore needs an OptionId, a row in kLongOptions, a case in the switch and an entry in
 * option_docs, and nothing at compile time ties the four together.
 */
#include "cli/options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifndef ZQT_VERSION
// Used only when the build defines no version of its own.
#define ZQT_VERSION "0.0.0"
#endif

namespace zqt {
namespace {

// The IDs with a short form are that letter's character code, so -h and --help reach the same
// case. The long-only ones start at 256, above any character, so they cannot collide with a
// letter; the error branch of parse_options relies on that bound too.
enum OptionId : int {
  kHelp = 'h',
  kVersion = 'V',
  kQuiet = 'q',
  kKeys = 256,
  kCheck,
  kStatus,
  kNoStatus,
  kTrace,
  kCrlf,
  kLog,
  kLogAppend,
  kSync,
  kPort,
  kLine,
  kRxTimeout,
  kSharePort,
  kWaitPort,
  kDirectory = 'C',
  // The explicit 300 is needed because kDirectory set the enum's count back to 'C'; without it
  // this ID would be 'D' and the ones after it would run on through the letters.
  kListPorts = 300,
  kExportRecords,
  kImportRecords,
  kAllRecords,
  kJson,
  kLogFormat,
};

// The null third column makes getopt_long return the fourth as its result. The all-zero row ends
// the table and must stay last.
constexpr struct option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"check", no_argument, nullptr, kCheck},
    {"quiet", no_argument, nullptr, kQuiet},
    {"status", no_argument, nullptr, kStatus},
    {"no-status", no_argument, nullptr, kNoStatus},
    {"log", required_argument, nullptr, kLog},
    {"log-append", required_argument, nullptr, kLogAppend},
    {"sync", no_argument, nullptr, kSync},
    {"trace", no_argument, nullptr, kTrace},
    {"port", required_argument, nullptr, kPort},
    {"line", required_argument, nullptr, kLine},
    {"rx-timeout", required_argument, nullptr, kRxTimeout},
    {"crlf", no_argument, nullptr, kCrlf},
    {"share-port", no_argument, nullptr, kSharePort},
    {"wait-port", optional_argument, nullptr, kWaitPort},
    {"keys", no_argument, nullptr, kKeys},
    {"directory", required_argument, nullptr, kDirectory},
    {"list-ports", no_argument, nullptr, kListPorts},
    {"export-records", required_argument, nullptr, kExportRecords},
    {"import-records", required_argument, nullptr, kImportRecords},
    {"all-records", no_argument, nullptr, kAllRecords},
    {"json", no_argument, nullptr, kJson},
    {"log-format", required_argument, nullptr, kLogFormat},
    {nullptr, 0, nullptr, 0},
};

// Accepts plain decimal digits from 1 to 86400 (24 hours) and leaves `seconds` untouched on
// failure. The first character is tested because strtoul itself would skip blanks and take a sign,
// turning "-1" into a huge value. "30s" fails since `end` stops at the 's', and "0" fails the
// range.
bool parse_seconds(const char* text, std::uint32_t& seconds) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  // strtoul sets errno on overflow but never clears it, so an old value would look like a failure
  // here.
  errno = 0;
  char* end = nullptr;
  unsigned long value = std::strtoul(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < 1 || value > 86400) return false;
  seconds = static_cast<std::uint32_t>(value);
  return true;
}

// Each -C after the first is taken from the one before, as with git -C; an
// empty one changes nothing.
void add_directory(const char* dir, std::string& directory) {
  if (*dir == '\0') return;
  // "-C /srv -C jobs" gives "/srv/jobs"; a further "-C /tmp" is absolute and replaces the whole
  // path.
  if (*dir == '/' || directory.empty()) {
    directory = dir;
  } else {
    directory += '/';
    directory += dir;
  }
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
// Entries without a fourth value get short_name 0; -C is one of them and names its short form in
// the summary instead.
const std::vector<OptionDoc>& option_docs() {
  static const std::vector<OptionDoc> docs = {
      {"help", nullptr, "print this help and exit", 'h'},
      {"version", nullptr, "print the version and exit", 'V'},
      {"check", nullptr,
       "report the faults of SCRIPT, KEYSTROKES and a sim: port's rules without running; exit 1 on an error"},
      {"quiet", nullptr, "leave out the start-up lines (script name, label count, keystroke script)", 'q'},
      {"no-status", nullptr, "exit 0 on every way the run ends by itself, as earlier interpreters did"},
      {"status", nullptr, "exit with a status that tells how the run ended (the default; see EXIT STATUS)"},
      {"log", "FILE", "write a transcript of the run (port bytes, keys, records, errors) to FILE"},
      {"log-format", "FORMAT",
       "the transcript's form: text (the default) or jsonl, one JSON object an event"},
      {"log-append", "FILE", "as --log, but after the transcripts FILE already holds"},
      {"sync", nullptr, "put each record write on the disk before the script goes on"},
      {"trace", nullptr, "show each executed line and what it did (on the log, or on standard error)"},
      {"port", "COM2=SPEC",
       "use SPEC as the port: a device path, tcp:HOST:PORT, rfc2217:HOST:PORT or sim:FILE"},
      {"line", "SPEED,FORMAT,FLOW",
       "line settings, e.g. 115200,8N1,none or 19200,7E1,rtscts (default 9600,8N1,xonxoff)"},
      {"rx-timeout", "SECONDS", "time a receive waits for the device (default 30)"},
      {"crlf", nullptr, "a reply line ends at CR or LF; empty lines are dropped"},
      {"share-port", nullptr,
       "let other programs use the serial device during the run (held exclusively without)"},
      {"wait-port", "[=SECONDS]",
       "wait, at start and whenever the port is opened again, until the device is there and no other "
       "program holds it (at most SECONDS; default: no limit)"},
      {"keys", nullptr, "show what each key of this terminal decodes to, until Ctrl-C"},
      {"directory", "DIR",
       "(also -C DIR) run as if started in DIR: the script, the other files named and the record "
       "files are found there"},
      {"list-ports", nullptr, "list the serial devices of this machine and exit"},
      {"export-records", "FILE:LENGTH", "write the records of FILE (LENGTH bytes each) as CSV and exit"},
      {"import-records", "FILE:LENGTH", "read CSV from standard input into the records of FILE and exit"},
      {"all-records", nullptr, "--export-records also lists the empty records"},
      {"json", nullptr, "--list-ports and the record export and import use JSON Lines instead"},
  };
  return docs;
}

const char* version_text() { return ZQT_VERSION; }

const char* help_text() {
  // Static so that the pointer from c_str() stays valid after the return; the text is put together
  // once, on the first call.
  static const std::string text = [] {
    std::string t =
        "Usage: zqt [OPTION]... SCRIPT [PIPE [KEYSTROKES]]\n"
        "Run SCRIPT, a script that talks to an operator and to a device on the serial port COM2.\n"
        "PIPE is accepted for compatibility and not used; KEYSTROKES is a keystroke script\n"
        "that answers the receive command's keyboard step.\n\nOptions:\n";
    for (const OptionDoc& d : option_docs()) {
      // Both forms put the "--" at column 6, so long names line up with or without a short letter.
      std::string head = d.short_name != 0 ? std::string("  -") + d.short_name + ", --" : "      --";
      head += d.name;
      // An optional argument is written on to the name: --wait-port[=SECONDS].
      if (d.argument != nullptr) head += (d.argument[0] == '[' ? "" : " ") + std::string(d.argument);
      // Summaries start at column 30. "      --log FILE" is 16 characters and gets 14 blanks; "
      // --line SPEED,FORMAT,FLOW" is exactly 30, which would leave no gap, so its summary goes on
      // the next line.
      if (head.size() < 30)
        head.append(30 - head.size(), ' ');
      else
        head += "\n" + std::string(30, ' ');
      t += head + d.summary + "\n";
    }
    t += "\nEnvironment:\n"
         "  ZQT_COM2                      the port SPEC when --port is not given (default /dev/ttyS1)\n"
         "\nExit status (with --no-status every run that ends by itself exits 0):\n"
         "  0    the script ended (E or Ctrl-Z, or the end of the script)\n"
         "  1    a script error\n"
         "  2    it could not start (no script, unreadable script or keystroke script, bad option)\n"
         "  3    keyboard input ended while a command needed a key\n"
         "  4    the serial port could not be used, or a transmit was dropped or failed\n"
         "  5    a record file could not be written\n"
         "  6    standard output or the transcript could not be written (also without --status)\n"
         "  7    out of memory (also without --status)\n"
         "  128+N  stopped by signal N\n";
    return t;
  }();
  return text.c_str();
}

// Fields are written as the options are met, so after an error `options` holds those before the
// bad one, while positional and command_line are not yet filled. Where an option is repeated, the
// later one wins, except that -C accumulates.
std::string parse_options(int argc, char** argv, Options& options) {
  optind = 0;  // a full reset of getopt's state, so tests may parse again
  // Keeps getopt from printing its own messages; the caller gets the returned text instead.
  opterr = 0;
  for (;;) {
    // The leading '+' stops at the first word that is not an option, so in "zqt -q a --trace" the
    // --trace is positional. The ':' after it makes a missing argument come back as ':' rather
    // than '?'.
    int id = getopt_long(argc, argv, "+:C:hVq", kLongOptions, nullptr);
    if (id == -1) break;
    switch (id) {
      case kHelp:
        options.help = true;
        break;
      case kVersion:
        options.version = true;
        break;
      case kQuiet:
        options.quiet = true;
        break;
      case kKeys:
        options.keys = true;
        break;
      case kCheck:
        options.check = true;
        break;
      case kStatus:
        options.no_status = false;
        break;
      case kNoStatus:
        options.no_status = true;
        break;
      case kTrace:
        options.trace = true;
        break;
      case kCrlf:
        options.crlf = true;
        break;
      case kSharePort:
        options.share_port = true;
        break;
      case kWaitPort:
        options.wait_port = true;
        // Clears the limit of an earlier --wait-port=SECONDS, as 0 means none. An optional
        // argument counts only after '=': in "--wait-port 5" the 5 becomes the first positional
        // argument.
        options.wait_port_s = 0;
        if (optarg != nullptr && !parse_seconds(optarg, options.wait_port_s)) {
          return std::string("--wait-port takes whole seconds from 1 to 86400, not '") + optarg + "'";
        }
        break;
      case kLog:
      case kLogAppend:
        if (*optarg == '\0')
          return std::string("--") + (id == kLog ? "log" : "log-append") + " needs a file name";
        options.log_path = optarg;
        // Both options share one path and mode, so "--log a --log-append b" writes only to b,
        // appending.
        options.log_append = id == kLogAppend;
        break;
      case kSync:
        options.sync = true;
        break;
      case kPort: {
        const char* spec = optarg;
        // spec[5] is read only once the five characters of the prefix have matched, so it is at
        // worst the terminating null. The SPEC itself is stored without a check of its form.
        if (std::strncmp(spec, "COM2=", 5) != 0 || spec[5] == '\0') {
          return std::string("--port takes COM2=SPEC, not '") + spec + "'";
        }
        options.port = spec + 5;
        break;
      }
      case kLine:
        // An empty options.line stands for the default settings, so an empty argument is refused
        // rather than taken as that.
        if (*optarg == '\0') return "--line needs SPEED,FORMAT,FLOW, not an empty text";
        options.line = optarg;
        break;
      case kRxTimeout:
        if (!parse_seconds(optarg, options.rx_timeout_s)) {
          return std::string("--rx-timeout takes whole seconds from 1 to 86400, not '") + optarg + "'";
        }
        break;
      case kDirectory:
        add_directory(optarg, options.directory);
        break;
      case kListPorts:
        options.list_ports = true;
        break;
      case kExportRecords:
        options.export_records = optarg;
        break;
      case kImportRecords:
        options.import_records = optarg;
        break;
      case kAllRecords:
        options.all_records = true;
        break;
      case kJson:
        options.json = true;
        break;
      case kLogFormat:
        if (std::strcmp(optarg, "jsonl") != 0 && std::strcmp(optarg, "text") != 0) {
          return std::string("--log-format takes text or jsonl, not '") + optarg + "'";
        }
        // Only the two words get past the test above, so the first letter tells them apart.
        options.log_jsonl = optarg[0] == 'j';
        break;
      case ':':
        // The option lacking its argument was the last word, and getopt has already stepped past
        // it, hence optind - 1.
        return std::string("option '") + argv[optind - 1] + "' needs an argument";
      default:
        // For an unknown short letter optopt holds that character, so "-qx" is reported as '-x'.
        // An unknown long name leaves it 0, and the whole word is quoted.
        if (optopt != 0 && optopt < 256)
          return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
        return std::string("unknown option '") + argv[optind - 1] + "'";
    }
  }
  for (int i = optind; i < argc; ++i) options.positional.emplace_back(argv[i]);
  options.command_line.assign(argv, argv + argc);
  return {};
}

}  // namespace zqt
