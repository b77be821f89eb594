/*
 * Keeps the keyboard, files, clock and serial port in memory, so engine tests run without real
 * devices or real waiting. Tests fill the public fields with input and errors, the engine calls
 * the fakes, and the tests then read back the recorded bytes, counts and sleeps. Rig joins the
 * fakes to one engine state: load a script first, then run it.
 */
#include "fakes/fake_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/loop.h"

namespace zqt::testing {

int FakeKeyboard::get_key() {
  // Counted before the empty check, so a read that finds the input ended counts too.
  ++reads;
  if (keys.empty()) return kInputEnded;
  // Through unsigned char, byte 0xFF comes back as 255 and not as a negative number.
  unsigned char c = static_cast<unsigned char>(keys.front());
  keys.pop_front();
  return c;
}

// Stores the error for last_error. The returned kNoHandle also serves read_at and write_at as
// their failure result.
Files::Handle MemoryFiles::fail(int error) {
  error_ = error;
  return kNoHandle;
}

const char* MemoryFiles::last_error() const { return std::strerror(error_); }

Files::Handle MemoryFiles::open_existing(const char* path) {
  if (std::find(unopenable.begin(), unopenable.end(), path) != unopenable.end()) return fail(EACCES);
  if (contents.find(path) == contents.end()) return fail(ENOENT);
  // A handle is the index into handles_ and positions_, so both must grow together.
  handles_.push_back(path);
  positions_.push_back(0);
  return static_cast<Handle>(handles_.size() - 1);
}

std::string MemoryFiles::target_of(const char* path) const {
  auto link = links.find(path);
  return link != links.end() ? link->second : std::string(path);
}

Files::Handle MemoryFiles::open_append(const char* path, AppendTarget& target) {
  target = AppendTarget{};
  if (std::find(unopenable.begin(), unopenable.end(), path) != unopenable.end()) return fail(EACCES);
  std::string name = target_of(path);
  // This must come before contents[name] below, which creates a missing file and would make it
  // look as if it had existed.
  target.created = contents.find(name) == contents.end();
  target.regular = true;
  target.readable = true;
  target.size = static_cast<std::int64_t>(contents[name].size());
  handles_.push_back(name);
  positions_.push_back(0);
  Handle handle = static_cast<Handle>(handles_.size() - 1);
  identify(handle, target.id);
  return handle;
}

std::int64_t MemoryFiles::append(Handle handle, const void* bytes, std::size_t count) {
  // The offset is the present end of the file, and going through write_at applies the same errors,
  // size limit and count.
  return write_at(handle, bytes, count, contents[handles_.at(static_cast<std::size_t>(handle))].size());
}

bool MemoryFiles::truncate(Handle handle) {
  contents[handles_.at(static_cast<std::size_t>(handle))].clear();
  return true;
}

bool MemoryFiles::identify(const char* path, FileId& id) {
  std::string name = target_of(path);
  auto file = contents.find(name);
  if (file == contents.end()) {
    fail(ENOENT);
    return false;
  }
  // emplace keeps an id already given, so a name has the same id each time and a link shares its
  // target's. The first file identified gets 1, the next 2.
  id = FileId{1, ids_.emplace(name, ids_.size() + 1).first->second};
  return true;
}

bool MemoryFiles::identify(Handle handle, FileId& id) {
  return identify(handles_.at(static_cast<std::size_t>(handle)).c_str(), id);
}

bool MemoryFiles::sync(Handle handle) {
  synced.push_back(handles_.at(static_cast<std::size_t>(handle)));
  return true;
}

bool MemoryFiles::sync_directory_of(const char* path) {
  synced.push_back(std::string("DIR OF ") + path);
  return true;
}

Files::Handle MemoryFiles::open_or_create(const char* path, bool& created) {
  created = false;
  if (std::find(unopenable.begin(), unopenable.end(), path) != unopenable.end()) return fail(EACCES);
  if (contents.find(path) == contents.end()) {
    contents[path] = "";
    created = true;
  }
  handles_.push_back(path);
  positions_.push_back(0);
  return static_cast<Handle>(handles_.size() - 1);
}

std::int64_t MemoryFiles::size(Handle handle) {
  if (unseekable) return 0;
  return static_cast<std::int64_t>(contents[handles_.at(static_cast<std::size_t>(handle))].size());
}

std::int64_t MemoryFiles::read_at(Handle handle, void* buffer, std::size_t count, std::uint64_t offset) {
  // Failed reads and reads past the end count as well, unlike writes, which count only when they
  // succeed.
  ++reads;
  if (read_error != 0) return fail(read_error);
  const std::string& data = contents[handles_.at(static_cast<std::size_t>(handle))];
  if (offset >= data.size()) return 0;
  // A read near the end is short: 5 bytes asked at offset 8 of a 10-byte file give 2.
  std::size_t n = std::min<std::size_t>(count, data.size() - offset);
  std::memcpy(buffer, data.data() + offset, n);
  return static_cast<std::int64_t>(n);
}

std::int64_t MemoryFiles::write_at(Handle handle, const void* bytes, std::size_t count,
                                   std::uint64_t offset) {
  if (write_error != 0) return fail(write_error);
  // A write that would cross the limit is refused whole. With max_size 200, 20 bytes at offset 190
  // leave the file unchanged.
  if (offset + count > max_size) return fail(ENOSPC);
  ++writes;
  std::string& data = contents[handles_.at(static_cast<std::size_t>(handle))];
  // A write beyond the end fills the gap with zero bytes.
  if (data.size() < offset + count) data.resize(offset + count, '\0');
  std::memcpy(data.data() + offset, bytes, count);
  return static_cast<std::int64_t>(count);
}

std::int64_t MemoryFiles::read(Handle handle, void* buffer, std::size_t count) {
  std::uint64_t& position = positions_.at(static_cast<std::size_t>(handle));
  std::int64_t n = read_at(handle, buffer, count, position);
  // Only bytes really read move the position; an error or the end of the file leaves it in place.
  if (n > 0) position += static_cast<std::uint64_t>(n);
  return n;
}

bool MemoryFiles::reserve(Handle handle, std::uint64_t bytes) {
  if (bytes > max_size) {
    fail(ENOSPC);
    return false;
  }
  contents[handles_.at(static_cast<std::size_t>(handle))].resize(bytes, '\0');
  return true;
}

bool MemoryFiles::extend(Handle handle, std::uint64_t size) {
  std::string& data = contents[handles_.at(static_cast<std::size_t>(handle))];
  // A file already long enough is left as it is, never shortened.
  if (size <= data.size()) return true;
  if (size > max_size) {
    fail(ENOSPC);
    return false;
  }
  data.resize(size, '\0');
  return true;
}

bool MemoryFiles::remove(const char* path) {
  if (contents.erase(path) == 0) {
    fail(ENOENT);
    return false;
  }
  return true;
}

// Entries stay in handles_, so the numbers of other handles remain valid.
void MemoryFiles::close(Handle) {}

// Time jumps instead of passing. Sources are polled without waiting; if none is ready, the clock
// moves to the deadline, on_sleep runs, and they are polled once more, since the hook may have
// made one ready. At 100 with deadline 350, a sleep of 250 is recorded.
int FakeClock::wait_for_sources(WaitSource* sources, std::size_t count, std::uint64_t deadline_ms,
                                OnStop on_stop) {
  if (count > 0) {
    if (deadline_ms <= now_ms) return 0;  // the time is up: nothing is looked at
    const int ready = poll_sources(sources, count, 0, on_stop);
    if (ready > 0) return ready;
  }
  // A deadline already past must not turn the clock back or make the unsigned subtraction below
  // wrap.
  const std::uint64_t until = std::max(deadline_ms, now_ms);
  sleeps.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(until - now_ms, UINT32_MAX)));
  now_ms = until;
  if (on_sleep) on_sleep(now_ms);
  return count > 0 ? poll_sources(sources, count, 0, on_stop) : 0;
}

int FakeSerial::configure(const char* port, std::uint32_t bitrate, char parity, std::uint16_t data_bits,
                          std::uint16_t stop_bits) {
  // Recorded before the result is chosen, so attempts on an absent port are seen too.
  configured.push_back(std::string(port) + " " + std::to_string(bitrate) + " " + parity + " " +
                       std::to_string(data_bits) + " " + std::to_string(stop_bits));
  return present ? configure_result : 1;
}

bool FakeSerial::open(const char*) {
  if (!present) return false;
  is_open = true;
  ++opens;
  return true;
}

int FakeSerial::read_byte() {
  if (!is_open || incoming.empty()) return -1;
  unsigned char c = static_cast<unsigned char>(incoming.front());
  incoming.pop_front();
  return c;
}

Rig::Rig() {
  // wait_input spends its timeout on this clock; without one it gives up at once when nothing has
  // arrived.
  serial.clock = &clock;
  observers->install(st);
}

void Rig::watch_lines(std::function<void(std::size_t)> on_line) {
  watcher_.on_line = std::move(on_line);
  // The former receiver must be saved before st.events is replaced, or watcher_ would become its
  // own rest.
  watcher_.rest = st.events;
  st.events = &watcher_;
  // Every line is told: lines compiled from here on run their general forms.
  st.tracing = true;
  st.compiled.set_general_only(true);
}

void Rig::trace() {
  observers.emplace(nullptr, nullptr, true);
  // emplace destroys the old observers and builds new ones, so they have to be installed again.
  observers->install(st);
}

bool FakeSerial::wait_input(std::uint32_t timeout_ms) {
  ++waits;
  // Looks for input before each step of at most 100 ms and once after the last: 250 is spent as
  // 100, 100 and 50. A timeout of 0 still looks once.
  for (std::uint32_t left = timeout_ms;;) {
    if (receive_count() > 0) return true;
    if (clock == nullptr || left == 0) return false;
    const std::uint32_t step = left < 100 ? left : 100;
    clock->sleep_ms(step);
    left -= step;
  }
}

void Rig::load(const std::string& script) { st.load_script(std::vector<char>(script.begin(), script.end())); }

int Rig::run() { return run_loop(st); }

void Rig::set_line(const std::string& line) {
  // One byte is kept for the NUL, so a longer line is cut to kInstrSize - 1 bytes.
  std::size_t n = std::min(line.size(), kInstrSize - 1);
  std::memcpy(st.instr.data(), line.data(), n);
  st.instr[n] = '\0';
}

}  // namespace zqt::testing
