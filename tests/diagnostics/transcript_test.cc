/*
 * Checks the transcript of a run at two levels. The first tests drive Transcript directly over
 * fake files and a fake clock: how it opens, what it refuses to replace, how a line is laid out
 * and what follows a failed write. The later ones go through LoggedRig, where the logged keyboard
 * and serial port wrap the fakes and report to one shared traffic object, and from there to
 * RUN.LOG, whose text is then compared.
 */
#include "diagnostics/transcript.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "commands/serial_commands.h"
#include "diagnostics/logged_devices.h"
#include "fakes/fake_platform.h"

namespace zqt {
namespace {

using testing::Rig;

TEST(Transcript, EachEventIsOneTimedLineWrittenAtOnce) {
  Rig rig;
  Transcript log(rig.files, rig.clock);
  // A plain open may replace this because it has the form of an earlier transcript; the last check
  // shows that none of it is left.
  rig.files.contents["RUN.LOG"] = "       0 start zqt OLD.ZQT\n       5 end, exit status 0\n";
  ASSERT_EQ(log.open("RUN.LOG"), "");
  log.event("start");
  rig.clock.now_ms = 1234;
  int writes = rig.files.writes;
  log.eventf("tx %s", "COM2");
  // Time, text and line end go out in a single write, with 1234 padded to eight columns.
  EXPECT_EQ(rig.files.writes, writes + 1);
  EXPECT_EQ(rig.files.contents["RUN.LOG"], "       0 start\n    1234 tx COM2\n");
}

TEST(Transcript, AppendingGoesOnAfterAnEarlierTranscript) {
  Rig rig;
  const std::string earlier = "       0 start zqt A.ZQT\n      12 end, exit status 0\n";
  rig.files.contents["RUN.LOG"] = earlier;
  Transcript log(rig.files, rig.clock);
  ASSERT_EQ(log.open("RUN.LOG", true), "");
  log.event("start zqt B.ZQT");
  EXPECT_EQ(rig.files.contents["RUN.LOG"], earlier + "       0 start zqt B.ZQT\n");
}

// The log never takes the place of a file the run reads, nor of anything
// that is no transcript; such a file is left as it was.
TEST(Transcript, NothingButATranscriptIsWrittenOver) {
  const struct {
    const char* holds;
    const char* why;
  } kCases[] = {
      {"P\"HELLO\"\r\nE\r\n", "it holds something other than a transcript of zqt"},
      {"start zqt X\n", "it holds something other than a transcript of zqt"},
      {"       0 start zqtX\n", "it holds something other than a transcript of zqt"},
  };
  // Appending is refused on the same grounds as replacing. The second text lacks the time column
  // and in the third no space follows zqt, so neither counts as a transcript.
  for (bool append : {false, true}) {
    for (const auto& c : kCases) {
      Rig rig;
      rig.files.contents["RUN.LOG"] = c.holds;
      Transcript log(rig.files, rig.clock);
      EXPECT_EQ(log.open("RUN.LOG", append), c.why) << c.holds;
      EXPECT_FALSE(log.is_open());
      EXPECT_EQ(rig.files.contents["RUN.LOG"], c.holds);
    }
  }
  Rig rig;
  rig.files.contents["DIAL.ZQT"] = "       0 start zqt DIAL.ZQT\n";  // even one that looks like a log
  // The two paths differ as text and meet through this link, so comparing the strings alone would
  // not find the script.
  rig.files.links["./DIAL.ZQT"] = "DIAL.ZQT";
  Transcript log(rig.files, rig.clock);
  EXPECT_EQ(log.open("./DIAL.ZQT", false, {{"DIAL.ZQT", "the script"}}), "it is the script");
  EXPECT_EQ(rig.files.contents["DIAL.ZQT"], "       0 start zqt DIAL.ZQT\n");
  rig.files.contents["EMPTY"] = "";
  EXPECT_EQ(log.open("EMPTY", false, {{"DIAL.ZQT", "the script"}}), "");
}

// A write that fails is told once; the transcript ends there.
TEST(Transcript, AFailedWriteIsToldOnce) {
  Rig rig;
  Transcript log(rig.files, rig.clock);
  log.tell_failures_to(rig.console);
  ASSERT_EQ(log.open("RUN.LOG"), "");
  log.event("start");
  rig.files.write_error = ENOSPC;
  log.event("one");
  log.event("two");
  EXPECT_TRUE(log.failed());
  ASSERT_EQ(rig.console.notices.size(), 1u);
  EXPECT_EQ(rig.console.notices[0],
            "RUN.LOG: cannot write the transcript: No space left on device; it ends here, "
            "the run goes on");
  // Writes would work again from here, yet "three" is not logged: the failed state lasts, so the
  // file has no gap in its middle.
  rig.files.write_error = 0;
  log.event("three");
  EXPECT_EQ(rig.files.contents["RUN.LOG"], "       0 start\n");
}

TEST(Transcript, BytesAndKeysAreNamed) {
  EXPECT_EQ(c_escaped(std::string("OK\r\n\t\"\\\x1b\xff", 9)), "OK\\r\\n\\t\\\"\\\\\\x1B\\xFF");
  EXPECT_EQ(key_name('\r'), "Enter");
  EXPECT_EQ(key_name(8), "Backspace");
  EXPECT_EQ(key_name('a'), "\"a\"");
  EXPECT_EQ(key_name(1), "\"\\x01\"");
  EXPECT_EQ(extended_key_label(59), "F1");
  EXPECT_EQ(extended_key_label(250), "scan 250");
}

// A receive on logged devices: what arrived together is one event, the end
// says how the receive ended and what $0 holds.
struct LoggedRig {
  LoggedRig() {
    (void)log.open("RUN.LOG");
    observers.install(st);
  }
  std::string text() { return rig.files.contents["RUN.LOG"]; }
  // The order of these members matters: they are built from the top down and later ones take
  // earlier ones, so rig comes before log, log before traffic, and both wrappers before the
  // platform that the interpreter runs on.
  Rig rig;
  Transcript log{rig.files, rig.clock};
  TextTraffic traffic{log};
  LoggedKeyboard keyboard{rig.keyboard, traffic};
  LoggedSerial serial{rig.serial, traffic};
  Platform platform{rig.console, keyboard, rig.files, rig.clock, rig.speaker, serial};
  Interpreter st{platform};
  RunObservers observers{&log, nullptr, false};
};

TEST(Transcript, ReceiveExchange) {
  LoggedRig r;
  // Three bytes waiting together give one rx line; the CR ends the receive and is left out of $0.
  r.rig.serial.incoming = {'O', 'K', '\r'};
  r.st.load_script({});
  EXPECT_TRUE(run_receive(r.st, parse_receive("V2")).proceeds());
  EXPECT_EQ(r.text(),
            "       0 port COM2 opened \n"
            "       0 rx COM2 \"OK\\r\"\n"
            "     100 receive ends: CR, $0 = \"OK\"\n");
  r.serial.release();
  EXPECT_NE(r.text().find("     100 port COM2 closed\n"), std::string::npos)
      << "only when the run lets it go";
}

// Only what went out is logged as sent; the rest is an event of its own.
TEST(Transcript, TransmitsAreLoggedAsTheyWentOut) {
  LoggedRig r;
  ASSERT_TRUE(r.serial.open("COM2"));
  (void)r.serial.write("ATDT1", 5);
  // From here the port takes two bytes of a write: ATH splits into AT, logged as sent, and H,
  // logged as dropped.
  r.rig.serial.accept_limit = 2;
  const SerialSent sent = r.serial.write("ATH", 3);
  EXPECT_EQ(sent.bytes, 2u);
  EXPECT_EQ(r.serial.transmits_lost(), 1u);
  EXPECT_NE(r.text().find("tx COM2 \"ATDT1\"\n"), std::string::npos) << r.text();
  EXPECT_NE(r.text().find("tx COM2 \"AT\"\n"), std::string::npos) << r.text();
  EXPECT_NE(r.text().find("tx COM2 dropped, not taken in time: \"H\"\n"), std::string::npos) << r.text();
  EXPECT_EQ(r.text().find("\"ATH\""), std::string::npos) << "nothing is logged as sent that was not";
}

TEST(Transcript, ReceiveTimeOutAndPortFailure) {
  LoggedRig r;
  EXPECT_TRUE(run_receive(r.st, parse_receive("V2")).proceeds());
  EXPECT_NE(r.text().find("   30000 receive ends: time-out, $0 = \"\"\n"), std::string::npos) << r.text();
  // With the port gone, the next receive logs a failed configure and a failed open; as the
  // keyboard is at its end too, V2K gives kInputEnded instead of proceeding.
  r.rig.serial.present = false;
  r.rig.keyboard.waiting_when_empty = true;  // input has ended
  EXPECT_EQ(run_receive(r.st, parse_receive("V2K")).kind, Outcome::Kind::kInputEnded);
  EXPECT_NE(r.text().find("port COM2 configure failed\n"), std::string::npos) << r.text();
  EXPECT_NE(r.text().find("port COM2 open failed\n"), std::string::npos) << r.text();
}

// A held port that fails is one event, with the port's notice, and the
// port taken again at the next command is logged as opened again.
TEST(Transcript, APortLostAndTakenAgain) {
  LoggedRig r;
  ASSERT_TRUE(r.serial.open("COM2"));
  r.rig.serial.lose("COM2 (/dev/pts/4): the device hung up or went away");
  // This open succeeds although the port was lost while held, and no "closed" line comes between
  // the loss and the new opening.
  ASSERT_TRUE(r.serial.open("COM2"));
  EXPECT_EQ(r.text(),
            "       0 port COM2 opened \n"
            "       0 port COM2 lost: COM2 (/dev/pts/4): the device hung up or went away\n"
            "       0 port COM2 opened \n");
}

TEST(Transcript, KeysWithExtendedKeysAndTheEndOfInput) {
  LoggedRig r;
  // The length is given because the NUL would otherwise end the string. NUL and ';' (code 59)
  // together are one extended key, F1, so four bytes give three keys.
  r.rig.keyboard.type(std::string("a\0;\r", 4));
  while (r.keyboard.get_key() != Keyboard::kInputEnded) {
  }
  EXPECT_EQ(r.text(),
            "       0 key \"a\"\n"
            "       0 key F1\n"
            "       0 key Enter\n"
            "       0 key: input ended\n");
}

}  // namespace
}  // namespace zqt
