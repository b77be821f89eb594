// The key decoder on any bytes: every call takes bytes or asks for more,
// never reads past what it is shown, and names only keys that exist.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks where the input is cut into reads.
  std::size_t step = 1 + data[0] % 8;
  ++data;
  --size;
  zqt::DecoderState state;
  std::size_t begin = 0;
  std::size_t shown = 0;
  while (begin < size) {
    shown = shown + step < size ? shown + step : size;
    bool complete = shown == size;
    zqt::DecodedKey d = zqt::decode_key(data + begin, shown - begin, complete, state);
    if (d.used > shown - begin) std::abort();
    if (d.key == zqt::kKeyNeedMore) {
      if (complete || d.used != 0) std::abort();
      continue;
    }
    if (d.key != zqt::kKeyNone && (d.key < 0 || d.key >= zqt::kKeyExtended + 256)) std::abort();
    if (d.key >= zqt::kKeyExtended)
      (void)zqt::extended_key_name(static_cast<std::uint8_t>(d.key - zqt::kKeyExtended));
    if (d.used == 0 && d.key == zqt::kKeyNone && begin < shown) std::abort();  // no progress
    begin += d.used;
    if (shown < begin) shown = begin;
    state = d.state;
  }
  return 0;
}
