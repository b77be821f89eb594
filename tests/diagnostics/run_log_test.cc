#include "diagnostics/run_log.h"

#include <gtest/gtest.h>

namespace zqt {
namespace {

constexpr std::int64_t kDate = 1797536694120;  // 2026-12-17T19:44:54.120Z

// The header names the command line, the version, the date and the port
// with its settings, wherever the port came from.
TEST(TranscriptHeader, TellsCommandVersionDateAndPort) {
  const std::string version = version_text();
  const struct {
    std::vector<std::string> argv;
    const char* env_port;
    std::string header;
  } cases[] = {
      {{"/usr/bin/zqt", "--log", "RUN.LOG", "DIAL.ZQT"},
       nullptr,
       "start zqt --log RUN.LOG DIAL.ZQT; zqt " + version +
           ", 2026-12-17T19:44:54.120Z; port COM2 /dev/ttyS1 (the default), line 9600,8N1,xonxoff"},
      {{"zqt", "--port", "COM2=rfc2217:10.0.0.7:7001", "--line", "19200,7E1,none", "--log", "L", "D.ZQT"},
       "/dev/ttyUSB0",
       "start zqt --port COM2=rfc2217:10.0.0.7:7001 --line 19200,7E1,none --log L D.ZQT; zqt " + version +
           ", 2026-12-17T19:44:54.120Z; port COM2 rfc2217:10.0.0.7:7001 (--port), line 19200,7E1,none"},
      {{"zqt", "--log", "L", "my script.zqt", "-", "it's"},
       "sim:modem.sim",
       "start zqt --log L 'my script.zqt' - 'it'\\''s'; zqt " + version +
           ", 2026-12-17T19:44:54.120Z; port COM2 sim:modem.sim (ZQT_COM2), line 9600,8N1,xonxoff"},
      {{"zqt", "--log", "L", "\x1b]0;x\x07"},
       "",
       "start zqt --log L '\\x1B]0;x\\x07'; zqt " + version +
           ", 2026-12-17T19:44:54.120Z; port COM2 /dev/ttyS1 (the default), line 9600,8N1,xonxoff"},
  };
  for (const auto& c : cases) {
    Options options;
    options.command_line = c.argv;
    for (std::size_t i = 1; i + 1 < c.argv.size(); ++i) {
      if (c.argv[i] == "--port") options.port = c.argv[i + 1].substr(5);
      if (c.argv[i] == "--line") options.line = c.argv[i + 1];
    }
    std::string header = transcript_header(options, c.env_port, kDate);
    EXPECT_EQ(header, c.header);
    // An earlier transcript is known by its header: it may be replaced or
    // appended to.
    EXPECT_TRUE(is_transcript_head("       0 " + header + "\n")) << header;
  }
}

}  // namespace
}  // namespace zqt
