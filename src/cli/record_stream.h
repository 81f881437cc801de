// The one record stream under batch and market-batch: a reader cuts the input into blocks of
// whole records, workers answer each block's records into its output, and a writer puts the
// blocks out in input order with the messages and the exit status. With one worker the three
// take turns on the calling thread; with more, the reader and the workers have threads of
// their own and a fixed ring of blocks bounds the memory however long the input is. Either
// way the output, the messages (record and line numbers included) and the exit status are the
// same, and a worker reuses its block's, its reader's and its writer's buffers from record to
// record.
//
// A command gives a handler, one on each worker, and its header:
//   void Start(const FirstRecord* first);  // before each block's records
//   Verdict Answer(const CsvReader& reader, bool input_first, CsvWriter& out,
//                  std::string& message);  // one record: its output line into `out`
//   void WriteHeader(CsvWriter& out, const FirstRecord* first);  // on the writer's side
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "cli/csv.h"
#include "extended/float_env.h"

namespace payout::cli {

// How many threads may run at once: the cores this process may use.
unsigned UsableCores() noexcept;

// The input's first record, which says what the later ones must be (market-batch's outcomes)
// or whether it is a header (batch's).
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
  // The input's first record, for this block and every later one that holds records.
  std::shared_ptr<const FirstRecord> first;

  // The reader of a worker over this block.
  void Start(CsvReader& reader) const {
    reader.Reset(bytes, first_line, input_start, read_failed ? &read_error : nullptr);
  }
};

// Cuts the input into blocks at the line ends that fall outside quotes, and finds the input's
// first record. A record that grows past `max_record_bytes` ends the input there: the reader
// of that block finds it too long, as the whole input's reader would have.
class BlockCutter {
 public:
  BlockCutter(int fd, char delimiter, std::size_t kept_fields,
              std::size_t read_size = std::size_t{1} << 18,
              std::size_t max_record_bytes = kMaxRecordBytes);

  // Fills `block` (its buffers reused) with the next block.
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
  CsvReader first_reader_;
  std::shared_ptr<const FirstRecord> first_;
};

// What a handler made of one record.
enum class Verdict {
  kAnswered,  // its output line is written
  kSkipped,   // a header: nothing written
  kFailed,    // its output line carries an error; a message, if any, goes to standard error
  kStops,     // it does not fit the input (a wrong number of fields): the run ends before it
};

// When the writer asks the command for its header.
enum class HeaderAt {
  kStart,        // before anything is read
  kFirstRecord,  // before the input's first record, once it is answered (or at a clean end)
};

struct StreamSettings {
  std::string_view command;  // "payoutcalc: COMMAND: …" on standard error
  char delimiter = ',';
  std::size_t kept_fields = 0;
  HeaderAt header_at = HeaderAt::kStart;
  unsigned jobs = 1;
};

// What a worker made of a block. Record numbers count from the block's first record: only
// the writer knows how many came before.
struct BlockAnswer {
  struct Message {
    long record;
    long line;
    std::string text;
  };
  std::string text;
  long records = 0;
  bool first_answered = false;  // the input's first record is here and did not stop the run
  bool any_failed = false;
  std::vector<Message> messages;
  std::optional<Message> stop;  // the record that ends the run
  bool fault = false;           // a malformed record or a failed read ends the run here
  std::string problem;
};

// Answers the records of a block, with a reader and a writer of its own.
template <class Handler>
class BlockWorker {
 public:
  BlockWorker(Handler handler, const StreamSettings& settings, std::string_view path)
      : handler_(std::move(handler)),
        reader_(settings.delimiter, settings.kept_fields),
        writer_(settings.delimiter),
        path_(path) {}

  void operator()(const InputBlock& block, BlockAnswer& out) {
    block.Start(reader_);
    writer_.Buffer().swap(out.text);
    writer_.Buffer().clear();
    out.records = 0;
    out.first_answered = out.any_failed = out.fault = false;
    out.messages.clear();
    out.stop.reset();
    const FirstRecord* first = block.first.get();
    handler_.Start(first);
    CsvReader::Status status;
    while ((status = reader_.Next()) == CsvReader::Status::kRecord) {
      ++out.records;
      const long line = reader_.Line();
      // Line numbers are the input's, so this is the input's first record and no other.
      const bool input_first = first != nullptr && line == first->line;
      message_.clear();
      const Verdict verdict = handler_.Answer(reader_, input_first, writer_, message_);
      if (verdict == Verdict::kStops) {
        out.stop = BlockAnswer::Message{out.records, line, message_};
        break;
      }
      out.first_answered = out.first_answered || input_first;
      if (verdict == Verdict::kFailed) {
        out.any_failed = true;
        if (!message_.empty()) out.messages.push_back({out.records, line, message_});
      }
    }
    out.fault = !out.stop && status != CsvReader::Status::kEnd;
    if (out.fault) out.problem = reader_.Describe(path_);
    writer_.Buffer().swap(out.text);
  }

 private:
  Handler handler_;
  CsvReader reader_;
  CsvWriter writer_;
  std::string_view path_;
  std::string message_;
};

// Puts the answered blocks out in input order, with the header, the messages and the exit
// status; stops at the first failed write, malformed record or record that ends the run.
template <class WriteHeader>
class BlockWriter {
 public:
  BlockWriter(const Context& context, const StreamSettings& settings, WriteHeader write_header)
      : context_(context), settings_(settings), write_header_(std::move(write_header)) {}

  // False when nothing more may be written; Status() says why.
  bool Begin() {
    if (settings_.header_at == HeaderAt::kStart && !Header(nullptr)) {
      status_ = kExitUsage;
      return false;
    }
    return true;
  }

  // False once the run ends here.
  bool operator()(const InputBlock& block, const BlockAnswer& answer) {
    Output& out = *context_.out;
    if (!header_written_ && answer.first_answered) Header(block.first.get());
    out.Write(answer.text);
    if (!answer.messages.empty()) {
      // The block's messages in one write: standard error has no buffer, and a batch may
      // refuse a record in every few dozen.
      problems_.clear();
      for (const BlockAnswer::Message& m : answer.messages) AppendRecordProblem(problems_, m);
      std::fwrite(problems_.data(), 1, problems_.size(), context_.err);
    }
    if (answer.any_failed) status_ = kExitError;
    if (!out.Flush()) return End(kExitUsage);
    if (answer.stop) {
      Problem(*answer.stop);
      return End(kExitUsage);
    }
    if (answer.fault) {
      PrintProblem(context_, settings_.command, answer.problem);
      return End(kExitUsage);
    }
    records_ += answer.records;
    if (block.input_end && !header_written_ && !Header(nullptr)) return End(kExitUsage);
    return true;
  }

  int Status() const noexcept { return status_; }

 private:
  bool Header(const FirstRecord* first) {
    CsvWriter header(*context_.out, settings_.delimiter);
    write_header_(header, first);
    header_written_ = true;
    return header.Flush();
  }

  void AppendRecordProblem(std::string& out, const BlockAnswer::Message& m) const {
    std::string text = "record ";
    text += std::to_string(records_ + m.record);
    text += " (line ";
    text += std::to_string(m.line);
    text += "): ";
    text += m.text;
    AppendProblem(out, settings_.command, text);
  }

  void Problem(const BlockAnswer::Message& m) {
    std::string text;
    AppendRecordProblem(text, m);
    std::fwrite(text.data(), 1, text.size(), context_.err);
  }

  bool End(int status) {
    status_ = status;
    return false;
  }

  const Context& context_;
  const StreamSettings& settings_;
  WriteHeader write_header_;
  bool header_written_ = false;
  long records_ = 0;
  std::string problems_;
  int status_ = kExitOk;
};

namespace stream {

enum class SlotState { kFree, kFilled, kDone };

struct Slot {
  InputBlock input;
  BlockAnswer answer;
  SlotState state = SlotState::kFree;
};

// The ring of blocks, shared by the reader, the workers and the writer. The reader may still
// wait in a read (a terminal, a pipe) when the writer stops early: it is left to end on its
// own then, holding the ring.
struct Ring {
  explicit Ring(std::size_t size) : slots(size) {}
  Slot& At(long n) { return slots[static_cast<std::size_t>(n) % slots.size()]; }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Slot> slots;
  long filled = 0;  // blocks given to the workers
  long taken = 0;   // blocks a worker has started
  bool input_done = false;
  bool stop = false;
};

// The reader thread: fills free slots in turn until the input ends or the writer stops.
void CutBlocks(Ring& ring, BlockCutter& cutter);

// A worker thread: answers filled slots until none is left.
template <class Worker>
void AnswerBlocks(Ring& ring, Worker& worker) {
  for (;;) {
    Slot* slot;
    {
      std::unique_lock lock(ring.mutex);
      ring.changed.wait(lock,
                        [&] { return ring.stop || ring.taken < ring.filled || ring.input_done; });
      if (ring.stop || ring.taken == ring.filled) return;
      slot = &ring.At(ring.taken++);
    }
    worker(slot->input, slot->answer);
    std::lock_guard lock(ring.mutex);
    slot->state = SlotState::kDone;
    ring.changed.notify_all();
  }
}

// The writer, on the calling thread: takes the answered slots in input order.
template <class Writer>
void WriteBlocks(Ring& ring, Writer& writer) {
  bool ended = false;
  for (long n = 0; !ended; ++n) {
    Slot& slot = ring.At(n);
    {
      std::unique_lock lock(ring.mutex);
      ring.changed.wait(lock, [&] { return slot.state == SlotState::kDone; });
    }
    ended = !writer(slot.input, slot.answer) || slot.input.input_end;
    std::lock_guard lock(ring.mutex);
    slot.state = SlotState::kFree;
    if (ended) ring.stop = true;
    ring.changed.notify_all();
  }
}

}  // namespace stream

// Runs a command over the records of `source` and returns its exit status. `make_handler()`
// makes each worker's handler (on that worker's thread, whose floating-point unit is readied
// first, as a new thread may start with another precision).
template <class MakeHandler, class WriteHeader>
int RunRecordStream(const Context& context, const CsvSource& source, const StreamSettings& settings,
                    MakeHandler make_handler, WriteHeader write_header) {
  BlockWriter writer(context, settings, std::move(write_header));
  if (!writer.Begin()) return writer.Status();
  auto make_worker = [&] { return BlockWorker(make_handler(), settings, source.Path()); };

  if (settings.jobs <= 1) {
    BlockCutter cutter(source.Fd(), settings.delimiter, settings.kept_fields);
    auto worker = make_worker();
    InputBlock block;
    BlockAnswer answer;
    do {
      cutter.Next(block);
      worker(block, answer);
    } while (writer(block, answer) && !block.input_end);
    return writer.Status();
  }

  auto ring = std::make_shared<stream::Ring>(2 * static_cast<std::size_t>(settings.jobs) + 2);
  std::thread reader(
      [ring, fd = source.Fd(), delimiter = settings.delimiter, kept = settings.kept_fields] {
        BlockCutter cutter(fd, delimiter, kept);
        stream::CutBlocks(*ring, cutter);
      });
  std::vector<std::thread> workers;
  for (unsigned j = 0; j < settings.jobs; ++j) {
    workers.emplace_back([&ring, &make_worker] {
      InitFloatEnvironment();
      auto worker = make_worker();
      stream::AnswerBlocks(*ring, worker);
    });
  }
  stream::WriteBlocks(*ring, writer);
  for (std::thread& worker : workers) worker.join();
  bool reader_done;
  {
    std::lock_guard lock(ring->mutex);
    reader_done = ring->input_done;
  }
  if (reader_done) {
    reader.join();
  } else {
    reader.detach();
  }
  return writer.Status();
}

}  // namespace payout::cli
