/*
 * Runs the port listing or a record exchange and turns its result into an exit status. run_tool
 * picks one tool without looking for a second, so tool_option_error has to come first. Output goes
 * through a StandardOutput that remembers its failure, and end_with asks it at the end, so a tool
 * need not test each write itself.
 */
#include "tools/tool_modes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/posix_platform.h"
#include "platform/serial_devices.h"
#include "tools/port_listing.h"
#include "tools/record_exchange.h"

namespace zqt {
namespace {

// Standard input holds at most this much CSV or JSON for an import.
constexpr std::size_t kInputMax = std::size_t{256} << 20;

// Each option counts as 0 or 1, so 2 or more means tools that exclude each other. An empty
// FILE:LENGTH counts as not given.
int tool_count(const Options& options) {
  return static_cast<int>(options.list_ports) + static_cast<int>(!options.export_records.empty()) +
         static_cast<int>(!options.import_records.empty());
}

void tell(const std::string& text) {
  if (!text.empty()) std::fprintf(stderr, "zqt: %s\n", text.c_str());
}

// Writes to standard output; remembers why a write failed.
class StandardOutput {
 public:
  bool write(std::string_view text) {
    // After one failure nothing more is written, so the output gets no gap in its middle and the
    // first reason is kept.
    if (failed_) return false;
    // The flush brings a write error to light here, while it can still change the exit status.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      failed_ = true;
      reason_ = std::strerror(errno);
    }
    return !failed_;
  }
  bool failed() const { return failed_; }
  const std::string& reason() const { return reason_; }

 private:
  bool failed_ = false;
  std::string reason_;
};

int end_with(ExchangeEnd end, const std::string& error, const StandardOutput& out) {
  // A failed output outranks `end`: list_ports passes kDone whatever its write returned, and the
  // reason kept here says more than the general text of export_records.
  if (out.failed()) {
    tell("standard output: " + out.reason());
    return static_cast<int>(ExchangeEnd::kOutputFailed);
  }
  tell(error);
  return static_cast<int>(end);
}

int list_ports(const Options& options) {
  std::vector<SerialDevice> devices = list_serial_devices();
  StandardOutput out;
  out.write(options.json ? port_listing_json_lines(devices) : port_listing_text(devices));
  return end_with(ExchangeEnd::kDone, "", out);
}

bool read_standard_input(std::string& text, std::string& error) {
  char buffer[65536];
  for (;;) {
    std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
    text.append(buffer, got);
    if (text.size() > kInputMax) {
      error = "standard input holds more than 256 MiB";
      return false;
    }
    // A short read is either the end of the input or an error; ferror below tells them apart.
    if (got < sizeof buffer) break;
  }
  if (std::ferror(stdin)) {
    error = std::string("standard input: ") + std::strerror(errno);
    return false;
  }
  return true;
}

int exchange_records(const Options& options) {
  bool exporting = !options.export_records.empty();
  RecordFileSpec spec;
  std::string error =
      parse_record_file_spec(exporting ? options.export_records : options.import_records, spec);
  // The FILE:LENGTH is settled before standard input is read, so a wrong one fails at once instead
  // of after the whole input.
  if (!error.empty()) {
    tell(std::string(exporting ? "--export-records: " : "--import-records: ") + error);
    return static_cast<int>(ExchangeEnd::kCannotStart);
  }
  RecordFormat format = options.json ? RecordFormat::kJsonLines : RecordFormat::kCsv;
  PosixFiles files;
  StandardOutput out;
  if (exporting) {
    ExchangeEnd end = export_records(
        files, spec, format, options.all_records, [&out](std::string_view text) { return out.write(text); },
        error);
    return end_with(end, error, out);
  }
  std::string input;
  if (!read_standard_input(input, error)) {
    tell(error);
    return static_cast<int>(ExchangeEnd::kCannotStart);
  }
  ExchangeEnd end = import_records(files, spec, format, input, error);
  return end_with(end, error, out);
}

}  // namespace

bool runs_a_tool(const Options& options) { return tool_count(options) > 0; }

std::string tool_option_error(const Options& options) {
  int tools = tool_count(options);
  if (tools > 1) return "--list-ports, --export-records and --import-records go one at a time";
  if (tools == 1 && !options.positional.empty()) {
    return "--list-ports, --export-records and --import-records run without a SCRIPT, not with '" +
           options.positional[0] + "'";
  }
  if (options.json && tools == 0)
    return "--json goes with --list-ports, --export-records or --import-records";
  // This also refuses --all-records together with --import-records.
  if (options.all_records && options.export_records.empty())
    return "--all-records goes with --export-records";
  return {};
}

int run_tool(const Options& options) {
  return options.list_ports ? list_ports(options) : exchange_records(options);
}

}  // namespace zqt
