/*
 * Checks how the text that names a port becomes a PortSpec, and how make_port_setup joins an
 * option, an environment value and line settings into one PortSetup. Both functions fill an output
 * argument and return an empty string on success or the error text on failure, so the tests
 * compare with "" or search the text for a phrase. Two tables cover accepted and refused texts;
 * the last test then runs the whole choice of a port.
 */
#include "platform/port_spec.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/port_setup.h"

namespace zqt {
namespace {

TEST(PortSpec, Kinds) {
  struct Case {
    const char* text;
    PortKind kind;
    const char* path;
    const char* host;
    std::uint16_t port;
    const char* address;  // as notices write it
  } cases[] = {
      {"/dev/ttyUSB0", PortKind::kDevice, "/dev/ttyUSB0", "", 0, ":0"},
      {"ttyS1", PortKind::kDevice, "ttyS1", "", 0, ":0"},
      {"tcp:127.0.0.1:2000", PortKind::kTcp, "", "127.0.0.1", 2000, "127.0.0.1:2000"},
      {"tcp:localhost:65535", PortKind::kTcp, "", "localhost", 65535, "localhost:65535"},
      {"rfc2217:10.0.0.5:7001", PortKind::kRfc2217, "", "10.0.0.5", 7001, "10.0.0.5:7001"},
      {"rfc2217:[::1]:23", PortKind::kRfc2217, "", "::1", 23, "[::1]:23"},
      {"sim:modem.sim", PortKind::kSim, "modem.sim", "", 0, ":0"},
      {"sim:/a/b:c.sim", PortKind::kSim, "/a/b:c.sim", "", 0, ":0"},
  };
  for (const Case& c : cases) {
    PortSpec spec;
    ASSERT_EQ(parse_port_spec(c.text, spec), "") << c.text;
    EXPECT_EQ(spec.kind, c.kind) << c.text;
    EXPECT_EQ(spec.path, c.path) << c.text;
    EXPECT_EQ(spec.host, c.host) << c.text;
    EXPECT_EQ(spec.tcp_port, c.port) << c.text;
    // The ":0" of the device and sim rows is not compared. Brackets belong to the written address
    // only: "[::1]:23" gives the host "::1" and port 23, and is written with brackets again.
    if (c.kind == PortKind::kTcp || c.kind == PortKind::kRfc2217) {
      EXPECT_EQ(network_address_text(spec), c.address) << c.text;
    }
  }
}

// The port number must lie from 1 to 65535, so 0 and 65536 fail on either side of the range. An
// IPv6 address without brackets is refused, since its own colons look like the one before the
// port.
TEST(PortSpec, WrongSpecsSayWhat) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"", "empty"},
      {"tcp:", "HOST:PORT"},
      {"tcp:host", "HOST:PORT"},
      {"tcp::2000", "no host"},
      {"tcp:host:", "'' is not a TCP port"},
      {"tcp:host:0", "'0' is not a TCP port"},
      {"tcp:host:65536", "'65536' is not a TCP port"},
      {"tcp:host:20x0", "'20x0' is not a TCP port"},
      {"rfc2217:::1:23", "brackets"},
      {"rfc2217:[::1]23", "[ADDRESS]:PORT"},
      {"rfc2217:[::1", "[ADDRESS]:PORT"},
      {"sim:", "no rule file"},
  };
  for (const Case& c : cases) {
    PortSpec spec;
    // A refused text must leave the caller's spec alone; this mark shows whether the path was
    // touched before the error was found.
    spec.path = "kept";
    std::string error = parse_port_spec(c.text, spec);
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    EXPECT_EQ(spec.path, "kept") << c.text;
  }
}

// --port beats ZQT_COM2; a path from ZQT_COM2 stays chosen per port name.
TEST(PortSetup, OptionEnvironmentAndDefault) {
  PortSetup setup;
  ASSERT_EQ(make_port_setup("", nullptr, "", setup), "");
  EXPECT_EQ(setup.spec.kind, PortKind::kDevice);
  EXPECT_EQ(setup.spec.path, "");
  EXPECT_FALSE(setup.line_given);

  ASSERT_EQ(make_port_setup("", "/dev/pts/9", "", setup), "");
  EXPECT_EQ(setup.spec.kind, PortKind::kDevice);
  EXPECT_EQ(setup.spec.path, "") << "looked up per port name, as before";

  ASSERT_EQ(make_port_setup("", "tcp:127.0.0.1:4001", "", setup), "");
  EXPECT_EQ(setup.spec.kind, PortKind::kTcp);

  // The setup still holds the TCP port of the call before, so this also shows that a new call
  // replaces the earlier choice.
  ASSERT_EQ(make_port_setup("/dev/ttyUSB3", "tcp:127.0.0.1:4001", "115200,8N1,none", setup), "");
  EXPECT_EQ(setup.spec.kind, PortKind::kDevice);
  EXPECT_EQ(setup.spec.path, "/dev/ttyUSB3");
  EXPECT_TRUE(setup.line_given);
  EXPECT_EQ(setup.line.bitrate, 115200u);

  // Each error names the source of the bad text, ZQT_COM2, --port or --line, so that the user
  // knows which one to correct.
  EXPECT_NE(make_port_setup("", "tcp:nohost", "", setup).find("ZQT_COM2: port 'tcp:nohost'"),
            std::string::npos);
  EXPECT_NE(make_port_setup("tcp:nohost", nullptr, "", setup).find("--port: "), std::string::npos);
  // The last two characters are the letter O, not zeros.
  EXPECT_NE(make_port_setup("", nullptr, "96OO", setup).find("--line"), std::string::npos);
  // The spec is well formed here; the setup fails because it already reads the rule file.
  EXPECT_NE(make_port_setup("sim:/no/such/rules.sim", nullptr, "", setup).find("cannot read"),
            std::string::npos);
}

}  // namespace
}  // namespace zqt
