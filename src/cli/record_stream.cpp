#include "cli/record_stream.h"

#include <cstring>
#include <string_view>

#include "cli/os_io.h"

#ifdef __linux__
#include <sched.h>
#endif

namespace payout::cli {

unsigned UsableCores() noexcept {
#ifdef __linux__
  // A process pinned to some cores (taskset, a container's cpuset) may use only those.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

namespace {

// How many of the bytes of `data` are `byte`, by memchr, many bytes a step: quotes are few,
// line ends one a record.
std::size_t Occurrences(std::string_view data, char byte) noexcept {
  std::size_t count = 0;
  const char* p = data.data();
  const char* const end = p + data.size();
  while (const void* hit = std::memchr(p, byte, static_cast<std::size_t>(end - p))) {
    ++count;
    p = static_cast<const char*>(hit) + 1;
  }
  return count;
}

}  // namespace

BlockCutter::BlockCutter(int fd, char delimiter, std::size_t kept_fields, std::size_t read_size,
                         std::size_t max_record_bytes)
    : fd_(fd),
      read_size_(read_size),
      max_record_bytes_(max_record_bytes),
      first_reader_(delimiter, kept_fields, max_record_bytes) {}

std::size_t BlockCutter::LastBoundary(const std::string& data) {
  // A line end is a boundary when an even number of quotes comes before it: in well-formed
  // CSV every quote opens, closes or doubles inside a quoted field. Up to the first malformed
  // record this agrees with the reader, and nothing after that one is read.
  const std::size_t quotes = Occurrences(data, '"');
  std::size_t after = 0;
  for (std::size_t i = data.size(); i > 0; --i) {
    const char c = data[i - 1];
    if (c == '"') ++after;
    if (c == '\n' && (quotes - after) % 2 == 0) return i;
  }
  return 0;
}

void BlockCutter::Next(InputBlock& block) {
  Cut(block);
  if (first_ == nullptr) {
    // Blocks before it hold no record, only empty lines; a fault on the way is the block
    // reader's to report.
    block.Start(first_reader_);
    if (first_reader_.Next() == CsvReader::Status::kRecord) {
      auto first = std::make_shared<FirstRecord>();
      const auto fields = first_reader_.Fields();
      first->fields.assign(fields.begin(), fields.end());
      first->count = first_reader_.FieldCount();
      first->line = first_reader_.Line();
      first_ = std::move(first);
    }
  }
  block.first = first_;
}

void BlockCutter::Cut(InputBlock& block) {
  block.bytes.reserve(pending_.size() + read_size_);
  block.bytes.assign(pending_);
  pending_.clear();
  block.first_line = line_;
  block.input_start = !started_;
  started_ = true;
  block.input_end = false;
  block.read_failed = false;
  for (;;) {
    const std::size_t old_size = block.bytes.size();
    block.bytes.resize(old_size + read_size_);
    int error = 0;
    const long n = os::Read(fd_, block.bytes.data() + old_size, read_size_, error);
    block.bytes.resize(old_size + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n <= 0) {
      block.input_end = true;
      if (n < 0) {
        block.read_failed = true;
        block.read_error = os::ErrorText(error);
      }
      return;
    }
    if (const std::size_t end = LastBoundary(block.bytes); end > 0) {
      pending_.assign(block.bytes, end);
      block.bytes.resize(end);
      line_ += static_cast<long>(Occurrences(block.bytes, '\n'));
      return;
    }
    // One record longer than any may be (its byte-order mark and line end given room): the
    // block's reader stops at it.
    if (block.bytes.size() > max_record_bytes_ + 8) {
      block.input_end = true;
      return;
    }
  }
}

namespace stream {

void CutBlocks(Ring& ring, BlockCutter& cutter) {
  for (long n = 0;; ++n) {
    Slot& slot = ring.At(n);
    {
      std::unique_lock lock(ring.mutex);
      ring.changed.wait(lock, [&] { return ring.stop || slot.state == SlotState::kFree; });
      if (ring.stop) return;
    }
    cutter.Next(slot.input);
    std::lock_guard lock(ring.mutex);
    slot.state = SlotState::kFilled;
    ++ring.filled;
    if (slot.input.input_end) ring.input_done = true;
    ring.changed.notify_all();
    if (ring.input_done) return;
  }
}

}  // namespace stream
}  // namespace payout::cli
