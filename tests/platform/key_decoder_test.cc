/*
 * Checks how terminal input bytes become key codes. decode_key looks at the bytes at the front and
 * returns a key, how many bytes it used and the state for the next call; the caller moves forward
 * and passes that state back in. Two helpers drive it, one with the whole input at once and one a
 * byte at a time, and the tables of cases must give the same keys both ways, so a slow line cannot
 * change what was typed.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zqt {
namespace {

// The offset keeps scan codes apart from plain bytes: F1 has scan code 59, which is also the byte
// of a semicolon.
int ext(std::uint8_t scan_code) { return kKeyExtended + scan_code; }
const int kUnnamed = ext(scan::kUnnamed);

// Decodes a whole input that then ends, as from a pipe.
std::vector<int> decode_all(std::string_view bytes) {
  std::vector<int> keys;
  DecoderState state;
  auto data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t pos = 0;
  // Bounds the loop, so a decoder that stops using up bytes fails the test instead of hanging it.
  for (int guard = 0; guard < 1000; ++guard) {
    DecodedKey d = decode_key(data + pos, bytes.size() - pos, true, state);
    // The input is already declared complete, so a request for more could not be met.
    EXPECT_NE(d.key, kKeyNeedMore);
    EXPECT_LE(d.used, bytes.size() - pos);
    pos += d.used;
    state = d.state;
    if (d.key >= 0) keys.push_back(d.key);
    // Running out of bytes is not enough to stop. While in_long_sequence is set, the decoder is
    // called again with nothing left, so that the key of an overlong sequence cut off by the end
    // is still collected.
    if (d.key == kKeyNone && pos == bytes.size() && !state.in_long_sequence) break;
  }
  return keys;
}

// Decodes the same input arriving one byte at a time, as from a slow line:
// each byte is shown to the decoder only after it asked for more.
std::vector<int> decode_trickled(std::string_view bytes) {
  std::vector<int> keys;
  DecoderState state;
  auto data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t pos = 0;
  std::size_t seen = 0;
  for (int guard = 0; guard < 1000; ++guard) {
    // The last byte is shown together with the news that the input has ended, so a final lone ESC
    // is settled as key 27 at once.
    bool complete = seen == bytes.size();
    DecodedKey d = decode_key(data + pos, seen - pos, complete, state);
    // Neither pos nor state moves here: the decoder sees the same bytes again with one more behind
    // them. For an Up arrow it gets ESC, then ESC [, then ESC [ A.
    if (d.key == kKeyNeedMore) {
      ++seen;
      continue;
    }
    pos += d.used;
    state = d.state;
    if (d.key >= 0) keys.push_back(d.key);
    if (d.key == kKeyNone && complete && pos == bytes.size() && !state.in_long_sequence) break;
  }
  return keys;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw escape
// bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// One key can have several spellings: F1 comes as ESC O P, ESC [ 11 ~ or ESC [ [ A, and all give
// scan code 59. The numbers before the tilde have gaps (F5 is 15, F6 is 17), so they cannot be
// turned into scan codes by adding an offset.
const KeyCase kNamedSequences[] = {
    {"xterm F1", "\x1bOP", {ext(59)}},
    {"xterm F2", "\x1bOQ", {ext(60)}},
    {"xterm F3", "\x1bOR", {ext(61)}},
    {"xterm F4", "\x1bOS", {ext(62)}},
    {"F5", "\x1b[15~", {ext(63)}},
    {"F6", "\x1b[17~", {ext(64)}},
    {"F7", "\x1b[18~", {ext(65)}},
    {"F8", "\x1b[19~", {ext(66)}},
    {"F9", "\x1b[20~", {ext(67)}},
    {"F10", "\x1b[21~", {ext(68)}},
    {"rxvt F1", "\x1b[11~", {ext(59)}},
    {"rxvt F2", "\x1b[12~", {ext(60)}},
    {"rxvt F3", "\x1b[13~", {ext(61)}},
    {"rxvt F4", "\x1b[14~", {ext(62)}},
    {"console F1", "\x1b[[A", {ext(59)}},
    {"console F2", "\x1b[[B", {ext(60)}},
    {"console F3", "\x1b[[C", {ext(61)}},
    {"console F4", "\x1b[[D", {ext(62)}},
    {"console F5", "\x1b[[E", {ext(63)}},
    {"Up", "\x1b[A", {ext(72)}},
    {"Down", "\x1b[B", {ext(80)}},
    {"Right", "\x1b[C", {ext(77)}},
    {"Left", "\x1b[D", {ext(75)}},
    {"application Up", "\x1bOA", {ext(72)}},
    {"application Down", "\x1bOB", {ext(80)}},
    {"application Right", "\x1bOC", {ext(77)}},
    {"application Left", "\x1bOD", {ext(75)}},
    {"Home", "\x1b[H", {ext(71)}},
    {"End", "\x1b[F", {ext(79)}},
    {"application Home", "\x1bOH", {ext(71)}},
    {"application End", "\x1bOF", {ext(79)}},
    {"tmux Home", "\x1b[1~", {ext(71)}},
    {"tmux End", "\x1b[4~", {ext(79)}},
    {"rxvt Home", "\x1b[7~", {ext(71)}},
    {"rxvt End", "\x1b[8~", {ext(79)}},
    {"Insert", "\x1b[2~", {ext(82)}},
    {"Delete", "\x1b[3~", {ext(83)}},
    {"PgUp", "\x1b[5~", {ext(73)}},
    {"PgDn", "\x1b[6~", {ext(81)}},
};

// Sequences without a named key still give exactly one key, kUnnamed, and what follows them
// decodes normally. A control byte that cuts a sequence short is kept as its own key. The NUL case
// passes a length because a plain literal would end at the NUL.
const KeyCase kOtherInput[] = {
    {"plain bytes pass as they are", "aZ9\t\x08\xe9", {'a', 'Z', '9', '\t', 8, 0xE9}},
    {"DEL is Backspace", "\x7f", {8}},
    {"CR LF is one Enter", "a\r\nb", {'a', '\r', 'b'}},
    {"LF alone is Enter", "\n\n", {'\r', '\r'}},
    {"CR CR LF is two Enters", "\r\r\n", {'\r', '\r'}},
    {"NUL is an extended key, never the start of one", std::string("\0;", 2), {ext(3), ';'}},
    {"xterm Ctrl-F1 is unnamed", "\x1b[1;5P", {kUnnamed}},
    {"xterm Shift-Up is unnamed", "\x1b[1;2A", {kUnnamed}},
    {"xterm Ctrl-F5 is unnamed", "\x1b[15;5~", {kUnnamed}},
    {"rxvt Shift-F1 ends with a dollar", "\x1b[23$x", {kUnnamed, 'x'}},
    {"unknown CSI with parameters", "\x1b[200;3xq", {kUnnamed, 'q'}},
    {"unknown SS3", "\x1bOjq", {kUnnamed, 'q'}},
    {"lone ESC then a letter", "\x1bx", {27, 'x'}},
    {"ESC ESC then an arrow", "\x1b\x1b[A", {27, ext(72)}},
    {"lone ESC at the end", "a\x1b", {'a', 27}},
    {"CSI cut short by the end", "a\x1b[1;", {'a', kUnnamed}},
    {"CSI introducer alone at the end", "\x1b[", {kUnnamed}},
    {"SS3 introducer alone at the end", "\x1bO", {kUnnamed}},
    {"console introducer alone at the end", "\x1b[[", {kUnnamed}},
    {"CSI cut short by a control byte", "\x1b[1\r", {kUnnamed, '\r'}},
    {"overlong sequence is one key", "\x1b[" + std::string(40, '1') + "~x", {kUnnamed, 'x'}},
    {"overlong sequence cut short by the end", "\x1b[" + std::string(40, ';'), {kUnnamed}},
};

class NamedSequence : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NamedSequence, DecodesToItsScanCodeWholeAndTrickled) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(decode_all(c.bytes), c.keys);
  EXPECT_EQ(decode_trickled(c.bytes), c.keys);
  // Followed by a typed letter, the letter stays a letter.
  std::vector<int> with_letter = c.keys;
  with_letter.push_back('q');
  EXPECT_EQ(decode_trickled(c.bytes + "q"), with_letter);
}

INSTANTIATE_TEST_SUITE_P(Table, NamedSequence, ::testing::ValuesIn(kNamedSequences));

class OtherInput : public ::testing::TestWithParam<KeyCase> {};

// No letter is appended as in the test above, because some of these inputs are unfinished: after
// ESC [ 1 ; a q would end the sequence and not be a key of its own.
TEST_P(OtherInput, DecodesTheSameWholeAndTrickled) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(decode_all(c.bytes), c.keys);
  EXPECT_EQ(decode_trickled(c.bytes), c.keys);
}

INSTANTIATE_TEST_SUITE_P(Table, OtherInput, ::testing::ValuesIn(kOtherInput));

// Decodes once with the input still open, so more bytes may follow.
DecodedKey decode_open(std::string_view bytes, DecoderState state = {}) {
  return decode_key(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false, state);
}

TEST(KeyDecoder, AsksForMoreOnlyInsideAnEscapeSequence) {
  for (std::string_view prefix : {"\x1b", "\x1b[", "\x1b[1;5", "\x1b[[", "\x1bO", "\x1bO5"}) {
    // The ESC is left out of the message so that it does not reach the terminal of whoever runs
    // the test.
    EXPECT_EQ(decode_open(prefix).key, kKeyNeedMore) << prefix.substr(1);
  }
  EXPECT_EQ(decode_open("").key, kKeyNeedMore);
  // A CR does not wait to see whether a LF follows.
  DecodedKey cr = decode_open("\r");
  // Waiting would hold Enter back until the next key press. The state remembers the CR instead,
  // and a LF that follows is dropped later.
  EXPECT_EQ(cr.key, '\r');
  EXPECT_TRUE(cr.state.after_cr);
}

TEST(KeyDecoder, TakesOnlyTheSequenceFromTheFront) {
  DecodedKey d = decode_open("\x1b[Axy");
  EXPECT_EQ(d.key, ext(scan::kUp));
  EXPECT_EQ(d.used, 3u);
  // ESC before a letter that starts no sequence is a key by itself; only one byte is used, so x
  // and y are left for later calls.
  d = decode_open("\x1bxy");
  EXPECT_EQ(d.key, 27);
  EXPECT_EQ(d.used, 1u);
}

TEST(KeyDecoder, LfAfterADeliveredCrMakesNoKey) {
  DecoderState after_cr;
  after_cr.after_cr = true;
  DecodedKey d = decode_open("\n", after_cr);
  EXPECT_EQ(d.key, kKeyNone);
  // The LF is used up although it makes no key; otherwise the caller would be handed it again.
  EXPECT_EQ(d.used, 1u);
  EXPECT_FALSE(d.state.after_cr);
  // Any other key in between makes a later LF an Enter of its own.
  d = decode_open("x", after_cr);
  EXPECT_FALSE(d.state.after_cr);
}

TEST(KeyDecoder, NamesKeysForTheDiagnostic) {
  EXPECT_STREQ(extended_key_name(59), "F1");
  EXPECT_STREQ(extended_key_name(68), "F10");
  EXPECT_STREQ(extended_key_name(72), "Up");
  EXPECT_EQ(extended_key_name(100), nullptr);
}

}  // namespace
}  // namespace zqt
