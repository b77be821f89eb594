// JSON strings carry bytes one character each, and the flat objects of JSON
// Lines input are read or refused with the column.
#include "language/json_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zqt {
namespace {

TEST(JsonText, EveryByteGoesOutAsOneCharacterAndComesBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string line = "{\"text\":" + json_string(all) + "}";
  // The whole line has to be printable ASCII, 0x20 to 0x7E, so DEL and the bytes from 0x80 up must
  // come out escaped too. The cast matters where char is signed: there 0xE9 would compare as -23.
  for (char c : line)
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F);
  std::map<std::string, JsonValue> object;
  ASSERT_EQ(parse_flat_json_object(line, object), "");
  EXPECT_EQ(object["text"].text, all);
  EXPECT_EQ(json_string("a\"\\\r\n\x01\xE9"), "\"a\\\"\\\\\\r\\n\\u0001\\u00e9\"");
}

TEST(JsonText, FlatObjectsAreReadWithTheirKinds) {
  std::map<std::string, JsonValue> o;
  ASSERT_EQ(parse_flat_json_object(R"( { "n" : -12 , "t":"x\/y", "b":true, "z":null, "u":"\u00FF" } )", o),
            "");
  EXPECT_EQ(o["n"].kind, JsonValue::Kind::kNumber);
  EXPECT_EQ(o["n"].number, -12);
  EXPECT_EQ(o["t"].text, "x/y");
  EXPECT_EQ(o["b"].kind, JsonValue::Kind::kLiteral);
  EXPECT_EQ(o["z"].text, "null");
  EXPECT_EQ(o["u"].text, "\xFF");
  EXPECT_EQ(parse_flat_json_object("{}", o), "");
}

TEST(JsonText, MalformedObjectsAreRefused) {
  for (const char* bad : {"", "[1]", "{\"a\":1", "{\"a\" 1}", "{\"a\":1,}", "{\"a\":1.5}", "{\"a\":{}}",
                          "{\"a\":[1]}", "{\"a\":\"\\u0100\"}", "{\"a\":\"\\q\"}", "{\"a\":\"open}",
                          "{\"a\":nul}", "{\"a\":1} x", "{\"a\":99999999999999999999}", "{\"a\":\"\x01\"}"}) {
    std::map<std::string, JsonValue> o;
    EXPECT_NE(parse_flat_json_object(bad, o), "") << bad;
  }
}

}  // namespace
}  // namespace zqt
