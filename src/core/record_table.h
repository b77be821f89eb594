// The 26 record files bound to the letters A..Z.
//
// A record file is a flat sequence of fixed-length records with no header:
// record r occupies bytes r*RecLen .. r*RecLen+RecLen-1. Neither the count nor
// the length is stored in the file; every open command supplies both.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zqt {

inline constexpr int kRecordFileCount = 26;

// A record field's value holds at most 1999 characters, like every alpha
// value, so a read never needs more of a record than that: the record buffer
// holds at most this many bytes, however long the records are.
inline constexpr std::uint32_t kRecordReadMax = 1999;

struct RecordFile {
  std::string file_name;
  Files::Handle handle = Files::kNoHandle;  // kNoHandle: not open
  bool created = false;                     // the last open created the file, its name not yet synced
  // The last open created the file and nothing has been written into it
  // since: a read of it is told to the run's observers (once).
  bool new_unwritten = false;
  // Written since it was last put on the disk: the end of a run puts only
  // such files (and new ones) on the disk.
  bool unsynced = false;
  std::uint32_t num_rec = 0;  // records 0..num_rec-1 exist
  std::uint32_t rec_len = 0;
  std::int32_t rec_pos = 0;    // current record position
  std::vector<char> rec_data;  // record buffer, sized at open (see kRecordReadMax)

  bool is_open() const { return handle != Files::kNoHandle; }
  // Whether record `r` lies inside the file as opened.
  bool holds(std::int64_t r) const { return r >= 0 && r < static_cast<std::int64_t>(num_rec); }
  // Bytes of a record that a read takes.
  std::size_t read_length() const { return rec_len < kRecordReadMax ? rec_len : kRecordReadMax; }
};

using RecordTable = std::array<RecordFile, kRecordFileCount>;

// Index into the table of a file letter, or -1 for anything but "A".."Z".
inline int record_index(char letter) { return (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1; }

}  // namespace zqt
