// Record files out as CSV or JSON Lines and back in: the dial command of the
// example, texts that need escapes or quotes surviving the trip, empty
// records, records the input does not name, and input that is refused whole.
#include "tools/record_exchange.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "tools/record_csv.h"

namespace zqt {
namespace {

// The check is non-fatal: on a bad text the test is marked failed, yet it goes on with whatever
// the parser left in the spec.
RecordFileSpec spec_of(const std::string& text) {
  RecordFileSpec spec;
  EXPECT_EQ(parse_record_file_spec(text, spec), "") << text;
  return spec;
}

struct Exchange : ::testing::Test {
  std::string exported(const std::string& file, RecordFormat format, bool all = false) {
    std::string out;
    // The callback receives the output in pieces and returns true to go on; returning false ends
    // the export with kOutputFailed.
    ExchangeEnd end = export_records(
        files, spec_of(file), format, all,
        [&out](std::string_view text) {
          out.append(text);
          return true;
        },
        error);
    EXPECT_EQ(end, ExchangeEnd::kDone) << error;
    return out;
  }
  ExchangeEnd imported(const std::string& file, RecordFormat format, const std::string& input) {
    // Cleared so that the message belongs to this import and not to an earlier one.
    error.clear();
    return import_records(files, spec_of(file), format, input, error);
  }
  testing::MemoryFiles files;
  std::string error;
};

// Pads the text with NULs to a full record. The text must not be longer than length: the unsigned
// subtraction would wrap and the string constructor throw.
std::string record(const std::string& text, std::size_t length) {
  return text + std::string(length - text.size(), '\0');
}

TEST(RecordFileSpec, NameAndLength) {
  RecordFileSpec spec;
  // The last colon separates the length, so a path may contain colons itself.
  EXPECT_EQ(parse_record_file_spec("runs/7:DIAL.LOG:40", spec), "");
  EXPECT_EQ(spec.path, "runs/7:DIAL.LOG");
  EXPECT_EQ(spec.length, 40u);
  // Covers a missing part, zero, trailing characters and a sign, then sizes: 16777217 is 2^24 + 1,
  // and the last number does not even fit in 32 bits.
  for (const char* bad : {"DIAL.LOG", ":40", "DIAL.LOG:", "DIAL.LOG:0", "DIAL.LOG:4x", "DIAL.LOG:-4",
                          "DIAL.LOG:16777217", "DIAL.LOG:99999999999"}) {
    EXPECT_NE(parse_record_file_spec(bad, spec), "") << bad;
  }
}

TEST_F(Exchange, TheDialCommandOfTheExampleComesFromOneLineOfCsv) {
  // The CSV holds a backslash and the letter r, which the import turns into one CR byte. The text
  // is then 12 bytes, and NULs fill it up to 20.
  ASSERT_EQ(imported("DIAL.CMD:20", RecordFormat::kCsv, "record,text\n0,ATDT5551234\\r\n"),
            ExchangeEnd::kDone)
      << error;
  std::ifstream example(ZQT_SOURCE_DIR "/examples/DIAL.CMD", std::ios::binary);
  std::stringstream bytes;
  bytes << example.rdbuf();
  EXPECT_EQ(files.contents["DIAL.CMD"], bytes.str());
}

TEST_F(Exchange, ExportShowsTextsUpToTheirNulAndSkipsEmptyRecordsUnlessAsked) {
  // Record 1 is empty, record 2 has bytes after its NUL, the last is cut short.
  files.contents["L"] = record("CONNECT", 8) + record("", 8) + record("U1", 8).replace(4, 2, "ZZ") + "OK";
  EXPECT_EQ(exported("L:8", RecordFormat::kCsv), "record,text\n0,CONNECT\n2,U1\n3,OK\n");
  EXPECT_EQ(exported("L:8", RecordFormat::kCsv, true), "record,text\n0,CONNECT\n1,\n2,U1\n3,OK\n");
  EXPECT_EQ(exported("L:8", RecordFormat::kJsonLines),
            "{\"record\":0,\"text\":\"CONNECT\"}\n{\"record\":2,\"text\":\"U1\"}\n{\"record\":3,\"text\":"
            "\"OK\"}\n");
  files.contents["E"] = "";
  // A file without records still gets the header line, so the output remains valid input for an
  // import.
  EXPECT_EQ(exported("E:8", RecordFormat::kCsv), "record,text\n");
}

TEST_F(Exchange, EveryByteSurvivesTheWayOutAndBackInBothFormats) {
  // 18 bytes, which fits the 24 of a record. It holds no NUL, as an export ends a text there.
  std::string awkward = " a,b \"q\" \\ \r\n\t\x01\x7F\xFF\xE9";
  std::vector<std::string> texts = {"plain", awkward, " lead", "trail ", "\"", ","};
  std::string original;
  for (const std::string& t : texts) original += record(t, 24);
  for (RecordFormat format : {RecordFormat::kCsv, RecordFormat::kJsonLines}) {
    files.contents["IN"] = original;
    // Without this the second format could pass on the records the first one left in OUT.
    files.contents.erase("OUT");
    std::string text = exported("IN:24", format);
    ASSERT_EQ(imported("OUT:24", format, text), ExchangeEnd::kDone) << error << "\n" << text;
    EXPECT_EQ(files.contents["OUT"], original) << text;
  }
  // Commas, quotes and spaces pass unchanged, because the CSV or JSON layer takes care of them.
  // The backslash is doubled so that a literal one is not read back as an escape.
  EXPECT_EQ(escape_record_text(awkward), " a,b \"q\" \\\\ \\r\\n\\t\\x01\\x7F\\xFF\\xE9");
}

TEST_F(Exchange, ImportWritesWholeRecordsAndLeavesTheOthersAsTheyAre) {
  files.contents["F"] = record("KEEP0", 6) + record("OLD-1", 6) + record("KEEP2", 6);
  // Record 1 is replaced whole, so nothing of "OLD-1" remains after "new". Record 4 lies past the
  // end: the file grows from 18 to 30 bytes and the skipped record 3 becomes NULs.
  ASSERT_EQ(imported("F:6", RecordFormat::kCsv, "record,text\r\n1,new\r\n4,far\r\n"), ExchangeEnd::kDone)
      << error;
  EXPECT_EQ(files.contents["F"],
            record("KEEP0", 6) + record("new", 6) + record("KEEP2", 6) + record("", 6) + record("far", 6));
}

TEST_F(Exchange, CsvFromASpreadsheetReadsToo) {
  // Columns in another order, one more column, quoted fields, a blank line.
  const std::string csv = "note,text,record\n\"a, b\",\"x,\"\"y\"\"\",0\n\n,\" z \",1\n";
  ASSERT_EQ(imported("S:8", RecordFormat::kCsv, csv), ExchangeEnd::kDone) << error;
  EXPECT_EQ(files.contents["S"], record("x,\"y\"", 8) + record(" z ", 8));
}

TEST_F(Exchange, WrongInputWritesNothingAndNamesEveryBadLine) {
  struct Case {
    RecordFormat format;
    std::string input;
    std::vector<std::string> errors;  // texts the error names, in order
  };
  const std::vector<Case> cases = {
      {RecordFormat::kCsv, "0,ATDT\n", {"<stdin>:1: error: the first line names the columns"}},
      {RecordFormat::kCsv, "", {"<stdin>:1: error: no header line"}},
      {RecordFormat::kCsv,
       "record,text\n0,ok\nx,bad\n1,\\q\n2,123456789\n0,again\n3,\"open\n",
       {"<stdin>:3: error: 'x' is no record number", "<stdin>:4: error: unknown escape \\q",
        "<stdin>:7: error: a quoted field has no closing quote",
        "<stdin>:5: error: the text of record 2 is 9 bytes, longer than a record (8)",
        "<stdin>:6: error: record 0 was given already on line 2"}},
      {RecordFormat::kCsv,
       "record,text\n-1,neg\n5\n",
       {"<stdin>:2:", "<stdin>:3: error: the row has 1 fields"}},
      {RecordFormat::kJsonLines,
       "{\"record\":0,\"text\":\"ok\"}\n{\"record\":\"1\",\"text\":\"x\"}\n{\"record\":2}\n"
       "{\"record\":3,\"text\":\"\\u20ac\"}\nnot json\n",
       {"<stdin>:2: error: \"record\" must be", "<stdin>:3: error: \"text\" must be a text",
        "<stdin>:4: error: column", "<stdin>:5: error: column 1: an object starts with {"}},
  };
  for (const Case& c : cases) {
    files.contents.clear();
    EXPECT_EQ(imported("NEW:8", c.format, c.input), ExchangeEnd::kCannotStart) << c.input;
    EXPECT_EQ(files.contents.count("NEW"), 0u) << c.input;
    std::size_t at = 0;
    for (const std::string& e : c.errors) {
      // Searching on from the previous match checks the order as well. After a miss the position
      // stays, so the remaining texts are still looked for.
      std::size_t found = error.find(e, at);
      EXPECT_NE(found, std::string::npos) << "'" << e << "' missing from:\n" << error;
      if (found != std::string::npos) at = found;
    }
  }
}

TEST_F(Exchange, FailuresOfTheFilesAndTheOutputAreReported) {
  std::string out;
  EXPECT_EQ(export_records(
                files, spec_of("MISSING:4"), RecordFormat::kCsv, false, [](std::string_view) { return true; },
                error),
            ExchangeEnd::kCannotStart);
  EXPECT_NE(error.find("MISSING: cannot read"), std::string::npos) << error;
  files.contents["F"] = record("A", 4);
  EXPECT_EQ(
      export_records(
          files, spec_of("F:4"), RecordFormat::kCsv, false, [](std::string_view) { return false; }, error),
      ExchangeEnd::kOutputFailed);
  // The input itself is valid here, so the failure comes up while writing and is told apart from
  // kCannotStart.
  files.write_error = 28;  // ENOSPC
  EXPECT_EQ(imported("F:4", RecordFormat::kCsv, "record,text\n0,B\n"), ExchangeEnd::kWriteFailed);
  EXPECT_NE(error.find("F: record 0 not written"), std::string::npos) << error;
}

TEST(RecordCsv, RowsWithQuotesAndLineEndsInsideThem) {
  // pos and line carry over from call to call. The first row contains a line end inside quotes and
  // then its own CR LF, so line is 2 after a single row.
  const std::string input = "1,\"two\nlines\"\r\n\"a\"\"b\",c\n";
  std::size_t pos = 0;
  std::size_t line = 0;
  std::vector<std::string> fields;
  EXPECT_EQ(read_csv_row(input, pos, line, fields), "");
  EXPECT_EQ(fields, (std::vector<std::string>{"1", "two\nlines"}));
  EXPECT_EQ(line, 2u);
  EXPECT_EQ(read_csv_row(input, pos, line, fields), "");
  EXPECT_EQ(fields, (std::vector<std::string>{"a\"b", "c"}));
  EXPECT_EQ(pos, input.size());
  pos = 0;
  // Nothing but a comma or a line end may follow a closing quote.
  EXPECT_NE(read_csv_row("\"a\"b,c\n", pos, line, fields), "");
}

}  // namespace
}  // namespace zqt
