// The telnet side of RFC 2217 ports, bytes in and bytes out.
#include "platform/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace zqt {
namespace {

// Takes ints so that values above 127 can be listed without a cast at every place.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// The command bytes of the telnet protocol; IAC introduces a command, and doubled it stands for
// the data byte 255.
constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// data is what the program would receive, reply what has to go back to the far end.
struct Decoded {
  std::string data, reply;
};
// The result starts empty on each call while the codec keeps its state, so a sequence may be cut
// between two calls.
Decoded feed(TelnetCodec& codec, const std::string& in) {
  Decoded d;
  codec.decode(reinterpret_cast<const unsigned char*>(in.data()), in.size(), d.data, d.reply);
  return d;
}

TEST(TelnetCodec, IacIsDoubledOnSendAndUndoneOnReceive) {
  std::string out;
  // The literal is in two pieces because a B right after \xff would be read as another hex digit.
  // Four bytes go in and six come out.
  TelnetCodec::escape(
      "A\xff\xff"
      "B",
      4, out);
  EXPECT_EQ(out, bytes({'A', IAC, IAC, IAC, IAC, 'B'}));
  TelnetCodec codec;
  // Split anywhere, even between the two IACs.
  Decoded a = feed(codec, bytes({'A', IAC}));
  Decoded b = feed(codec, bytes({IAC, 0, 13, IAC, IAC, 'B'}));
  EXPECT_EQ(a.data + b.data, bytes({'A', IAC, 0, 13, IAC, 'B'}));
  EXPECT_EQ(a.reply + b.reply, "");
}

TEST(TelnetCodec, OpeningAndItsAnswersNeedNoFurtherReply) {
  TelnetCodec codec;
  // Offers the COM port option (44), and both offers and requests binary transmission (0) and
  // suppressed go-ahead (3).
  EXPECT_EQ(codec.opening(), bytes({IAC, WILL, 44, IAC, WILL, 0, IAC, WILL, 3, IAC, DO, 0, IAC, DO, 3}));
  EXPECT_EQ(codec.opening(), "") << "asked once";
  Decoded d = feed(codec, bytes({IAC, DO, 44, IAC, DO, 0, IAC, WILL, 0, IAC, DO, 3, IAC, WILL, 3, 'x'}));
  EXPECT_EQ(d.reply, "") << "answers to our own requests are not answered again";
  EXPECT_EQ(d.data, "x");
  EXPECT_TRUE(codec.com_port_agreed());
  // Asked again for what is already on: no answer, no loop.
  EXPECT_EQ(feed(codec, bytes({IAC, DO, 0, IAC, WILL, 0})).reply, "");
}

TEST(TelnetCodec, RequestsFromTheFarEndAreAnswered) {
  // One codec goes through the whole table, so the order of the cases counts: WONT 3 is
  // acknowledged because the earlier WILL 3 had turned that option on.
  TelnetCodec codec;
  struct Case {
    std::string in, reply;
  } cases[] = {
      {bytes({IAC, WILL, 1}), bytes({IAC, DONT, 1})},  // no echo of what we send
      {bytes({IAC, DO, 1}), bytes({IAC, WONT, 1})},    // we echo nothing
      {bytes({IAC, DO, 24}), bytes({IAC, WONT, 24})},  // no terminal type
      {bytes({IAC, WILL, 3}), bytes({IAC, DO, 3})},    // go-aheads suppressed: yes
      {bytes({IAC, DO, 44}), bytes({IAC, WILL, 44})},  // the far end asks first
      {bytes({IAC, DONT, 1}), ""},                     // already off
      {bytes({IAC, WONT, 24}), ""},                    // already off
      {bytes({IAC, WONT, 3}), bytes({IAC, DONT, 3})},  // turned off: acknowledged
      {bytes({IAC, 241, IAC, 249, 'k'}), ""},          // NOP, GA
  };
  for (const Case& c : cases) EXPECT_EQ(feed(codec, c.in).reply, c.reply);
  EXPECT_EQ(feed(codec, bytes({IAC, 241, 'k'})).data, "k");
}

TEST(TelnetCodec, RefusedComPortIsKnown) {
  TelnetCodec codec;
  (void)codec.opening();
  Decoded d = feed(codec, bytes({IAC, DONT, 44}));
  // The refusal answers our own WILL 44, so replying to it would be one message too many.
  EXPECT_EQ(d.reply, "");
  EXPECT_TRUE(codec.com_port_refused());
  EXPECT_FALSE(codec.com_port_agreed());
}

TEST(TelnetCodec, LineSettingsRequestAndAnswers) {
  TelnetCodec codec;
  LineSettings wanted{0x1C2FF, 'E', 7, 2, FlowControl::kRtsCts};  // 115455: a rate byte is 0xFF
  // The rate goes out as four bytes, highest first: 115455 is 00 01 C2 FF, and the last one is
  // doubled like any data byte of 255.
  std::string request = codec.set_line(wanted);
  EXPECT_EQ(request, bytes({IAC, SB, 44, 1, 0, 1,   0xC2, IAC, IAC, IAC, SE,  // rate, its 0xFF doubled
                            IAC, SB, 44, 2, 7, IAC, SE,                       // data bits
                            IAC, SB, 44, 3, 3, IAC, SE,                       // even parity
                            IAC, SB, 44, 4, 2, IAC, SE,                       // 2 stop bits
                            IAC, SB, 44, 5, 3, IAC, SE}));                    // RTS/CTS
  // The answers carry the request's command numbers plus 100, so 101 to 105 answer 1 to 5.
  std::string answers = bytes({IAC, SB, 44,  101, 0,  1,   0xC2, IAC, IAC, IAC, SE, IAC, SB,  44, 102, 7,
                               IAC, SE, IAC, SB,  44, 103, 3,    IAC, SE,  IAC, SB, 44,  104, 2,  IAC, SE});
  // The fifth answer comes after ordinary data, which must reach the program without disturbing
  // the collection of answers.
  Decoded d = feed(codec, answers + "mid" + bytes({IAC, SB, 44, 105, 3, IAC, SE}));
  EXPECT_EQ(d.data, "mid");
  ASSERT_TRUE(codec.answers().all());
  EXPECT_EQ(codec.answers().bitrate, 0x1C2FFu);
  EXPECT_TRUE(TelnetCodec::took(wanted, codec.answers()));

  LineSettings other = wanted;
  other.data_bits = 8;
  EXPECT_FALSE(TelnetCodec::took(other, codec.answers()));
  EXPECT_EQ(TelnetCodec::answers_text(codec.answers()), "115455,7E2,rtscts");

  (void)codec.set_line(wanted);
  EXPECT_FALSE(codec.answers().all()) << "a new request forgets the old answers";
  // Break and modem-line reports over the same command are not flow answers.
  (void)feed(codec, bytes({IAC, SB, 44, 105, 8, IAC, SE, IAC, SB, 44, 107, 0x30, IAC, SE}));
  EXPECT_FALSE(codec.answers().have_flow);
  EXPECT_EQ(TelnetCodec::answers_text(codec.answers()),
            "?,??"
            "?,?");
}

TEST(TelnetCodec, CrNulIsACrOutsideBinaryMode) {
  TelnetCodec codec;
  // The NUL after the first CR is dropped while the CR LF pair stays whole, so six bytes become
  // five.
  EXPECT_EQ(feed(codec, std::string("A\r\0B\r\n", 6)).data, "A\rB\r\n");
  (void)feed(codec, bytes({IAC, WILL, 0}));
  // The far end's WILL 0 made the receiving direction binary, where a NUL after a CR is data like
  // any other.
  EXPECT_EQ(feed(codec, std::string("A\r\0B", 4)).data, std::string("A\r\0B", 4));
}

// A subnegotiation holds at most 64 bytes: one that goes on beyond that, or
// never ends, is ended there, counted, and what follows is data again.
TEST(TelnetCodec, OverlongOrUnendedSubnegotiationEndsAtItsLimit) {
  // In the first case 44 and 102 take 2 of the 64 bytes and 62 fives fill the rest; the other 38
  // come out as data, the stray IAC SE vanishes and z follows. An IAC pair counts as one byte, so
  // 44 and 63 pairs reach the limit exactly.
  struct Case {
    const char* name;
    std::string fed;
    std::string data;
  } cases[] = {
      {"overlong", bytes({IAC, SB, 44, 102}) + std::string(100, 5) + bytes({IAC, SE}) + "z",
       std::string(100 - 62, 5) + "z"},
      {"never ended", bytes({IAC, SB, 44, 5}) + std::string(62, 'x') + "OK\r", "OK\r"},
      {"IAC pairs inside", bytes({IAC, SB, 44}) + std::string(126, '\xff') + "OK", "OK"},
      {"commands inside", bytes({IAC, SB, 44}) + repeat(bytes({IAC, 241}), 100) + "OK", "OK"},
  };
  for (const Case& c : cases) {
    TelnetCodec codec;
    Decoded d = feed(codec, c.fed);
    EXPECT_EQ(d.data, c.data) << c.name;
    EXPECT_EQ(codec.unended_subnegotiations(), 1u) << c.name;
    // A subnegotiation that was cut off must not count as an answer, although the first case
    // begins like one for the data bits.
    EXPECT_FALSE(codec.answers().have_data_bits) << c.name;
  }
}

TEST(TelnetCodec, ASetControlAnswerOfZeroIsAnAnswerQuotedAsItWas) {
  TelnetCodec codec;
  (void)codec.set_line(LineSettings{});
  (void)feed(codec, bytes({IAC, SB, 44, 105, 0, IAC, SE}));
  ASSERT_TRUE(codec.answers().have_flow);
  // Zero is also what an empty field would hold, so have_flow tells an answer from none. The text
  // shows the value in brackets instead of a question mark.
  EXPECT_EQ(codec.answers().flow, 0);
  EXPECT_EQ(TelnetCodec::answers_text(codec.answers()), "?,???,(0)");
}

}  // namespace
}  // namespace zqt
