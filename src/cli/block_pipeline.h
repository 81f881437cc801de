// The batch commands on several cores: a reader thread cuts the input into blocks of whole
// records, workers turn each block into its output, and the calling thread puts the blocks
// out in input order. A fixed ring of blocks bounds the memory however long the input is.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "calc/float_env.h"
#include "cli/csv.h"

namespace payout::cli {

// How many threads may run at once: the cores this process may use.
unsigned UsableCores() noexcept;

// Reads "--jobs N" or "--jobs=N" at args[i] (N from 1 to 1024); advances i past it. Returns
// false when args[i] is no --jobs option; sets `problem` when its value is unusable.
bool ReadJobsOption(const char* const* args, std::size_t count, std::size_t& i, unsigned& jobs,
                    std::string& problem);

// The input's first record, which sets what the later ones must be (market-batch's outcomes).
struct FirstRecord {
  std::vector<std::string> fields;  // those the reader keeps
  std::size_t count = 0;
  long line = 0;
};

// A piece of the input that starts at a record boundary: whole records, or, for the input's
// last block, whatever was left.
struct InputBlock {
  std::string bytes;
  long first_line = 1;
  bool input_start = false;  // the input's first block, where a byte-order mark may be
  bool input_end = false;    // nothing follows
  bool read_failed = false;  // the read after these bytes failed with `read_error`
  std::string read_error;
  // When asked for: the input's first record, for this block and every later one that holds
  // records.
  std::shared_ptr<const FirstRecord> first;

  // The reader of a worker over this block.
  void Start(CsvReader& reader) const {
    reader.Reset(bytes, first_line, input_start, read_failed ? &read_error : nullptr);
  }
};

// Cuts the input into blocks at the line ends that fall outside quotes. A record that grows
// past `max_record_bytes` ends the input there: the reader of that block finds it too long,
// as the whole input's reader would have.
class BlockCutter {
 public:
  explicit BlockCutter(int fd, std::size_t read_size = std::size_t{1} << 18,
                       std::size_t max_record_bytes = kMaxRecordBytes);

  // Has Next() give each block the input's first record, read with these settings.
  void FindFirstRecord(char delimiter, std::size_t kept_fields);

  // Fills `block` (its buffer reused) with the next block.
  void Next(InputBlock& block);

 private:
  // Where the last record that ends in [0, size) of `data` ends, or 0.
  static std::size_t LastBoundary(const std::string& data);
  void Cut(InputBlock& block);

  int fd_;
  std::size_t read_size_;
  std::size_t max_record_bytes_;
  std::string pending_;  // the start of a record not yet ended
  long line_ = 1;
  bool started_ = false;
  std::unique_ptr<CsvReader> first_reader_;
  std::shared_ptr<const FirstRecord> first_;
};

// Which blocks the reader thread makes.
struct CutOptions {
  bool find_first_record = false;
  char delimiter = ',';
  std::size_t kept_fields = 0;
};

// Runs `make_worker()` once on each of `jobs` worker threads (each readying its own
// floating-point unit with InitFloatEnvironment, as a new thread may start with another
// precision) and calls the worker on each block; then calls `write(block,
// result)` on the calling thread in input order until it returns false or the input ends.
// Worker: a type with a `Result` and `void operator()(const InputBlock&, Result&)`.
template <class MakeWorker, class Write>
void RunBlocks(int fd, unsigned jobs, MakeWorker make_worker, Write write,
               CutOptions options = {}) {
  using Worker = decltype(make_worker());
  using Result = typename Worker::Result;
  enum class State { kFree, kFilled, kDone };
  struct Slot {
    InputBlock input;
    Result result;
    State state = State::kFree;
  };
  // Shared with the reader thread, which may still wait in a read (a terminal, a pipe)
  // when the writer stops early: it is left to end on its own then.
  struct Shared {
    explicit Shared(std::size_t size) : slots(size) {}
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Slot> slots;
    long filled = 0;  // blocks given to the workers
    long taken = 0;   // blocks a worker has started
    bool input_done = false;
    bool stop = false;
  };
  const std::size_t ring = 2 * static_cast<std::size_t>(jobs) + 2;
  auto shared = std::make_shared<Shared>(ring);

  std::thread reader([shared, fd, ring, options] {
    BlockCutter cutter(fd);
    if (options.find_first_record) cutter.FindFirstRecord(options.delimiter, options.kept_fields);
    for (long n = 0;; ++n) {
      Slot& slot = shared->slots[static_cast<std::size_t>(n) % ring];
      {
        std::unique_lock lock(shared->mutex);
        shared->changed.wait(lock, [&] { return shared->stop || slot.state == State::kFree; });
        if (shared->stop) return;
      }
      cutter.Next(slot.input);
      std::lock_guard lock(shared->mutex);
      slot.state = State::kFilled;
      ++shared->filled;
      if (slot.input.input_end) shared->input_done = true;
      shared->changed.notify_all();
      if (shared->input_done) return;
    }
  });

  std::vector<std::thread> workers;
  for (unsigned j = 0; j < jobs; ++j) {
    workers.emplace_back([shared, ring, &make_worker] {
      InitFloatEnvironment();
      Worker worker = make_worker();
      for (;;) {
        Slot* slot;
        {
          std::unique_lock lock(shared->mutex);
          shared->changed.wait(lock, [&] {
            return shared->stop || shared->taken < shared->filled || shared->input_done;
          });
          if (shared->stop || shared->taken == shared->filled) return;
          slot = &shared->slots[static_cast<std::size_t>(shared->taken++) % ring];
        }
        worker(slot->input, slot->result);
        std::lock_guard lock(shared->mutex);
        slot->state = State::kDone;
        shared->changed.notify_all();
      }
    });
  }

  bool ended = false;
  for (long n = 0; !ended; ++n) {
    Slot& slot = shared->slots[static_cast<std::size_t>(n) % ring];
    {
      std::unique_lock lock(shared->mutex);
      shared->changed.wait(lock, [&] { return slot.state == State::kDone; });
    }
    ended = !write(slot.input, slot.result) || slot.input.input_end;
    std::lock_guard lock(shared->mutex);
    slot.state = State::kFree;
    if (ended) shared->stop = true;
    shared->changed.notify_all();
  }
  for (std::thread& worker : workers) worker.join();
  bool reader_done;
  {
    std::lock_guard lock(shared->mutex);
    reader_done = shared->input_done;
  }
  if (reader_done) {
    reader.join();
  } else {
    reader.detach();
  }
}

}  // namespace payout::cli
