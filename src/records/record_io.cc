#include "records/record_io.h"

#include <algorithm>
#include <cstring>

namespace zqt {

std::size_t read_record(Files& files, RecordFile& file, std::int64_t record) {
  std::size_t len = file.read_length();
  if (file.rec_data.size() < len) file.rec_data.resize(len);
  std::int64_t got = files.read_at(file.handle, file.rec_data.data(), len, record_offset(file, record));
  std::size_t filled = got > 0 ? static_cast<std::size_t>(got) : 0;
  std::fill(file.rec_data.begin() + static_cast<std::ptrdiff_t>(filled),
            file.rec_data.begin() + static_cast<std::ptrdiff_t>(len), '\0');
  const void* nul = std::memchr(file.rec_data.data(), '\0', len);
  return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - file.rec_data.data()) : len;
}

void write_record(Files& files, const RecordFile& file, std::int64_t record, const char* bytes,
                  std::size_t count) {
  files.write_at(file.handle, bytes, std::min<std::size_t>(count, file.rec_len), record_offset(file, record));
}

}  // namespace zqt
