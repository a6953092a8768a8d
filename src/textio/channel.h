#pragma once
// Numbered channels: the console, text files written record by record, and text files read free-form.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "textio/output_file.h"
#include "textio/value.h"

namespace batchrect::textio {

// Anything that takes finished records: a channel, or a capture in a test.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void put_record(std::string_view record) = 0;
};

// An output channel. Files get CR LF after every record; the console gets LF.
// Opening allocates; writing a record does not.
class OutChannel : public RecordSink {
 public:
  explicit OutChannel(int unit) : unit_(unit) {}
  ~OutChannel() override;
  OutChannel(const OutChannel&) = delete;
  OutChannel& operator=(const OutChannel&) = delete;

  void open_console(std::FILE* stream = stdout);  // standard output, or standard error
  void open_replace(std::string_view name);  // created or emptied; IoError(OpenFailure)
  // A regular file, created when absent; IoError(OpenFailure) for anything else.
  void open_append(std::string_view name);
  // A new version of a regular file (or a new file): the records go to a temporary file
  // beside it, which close() renames over it. IoError(OpenFailure) for anything else.
  void open_new_version(std::string_view name);
  void put_record(std::string_view record) override;  // IoError(WriteError)
  void flush();
  void close();                            // flushes; IoError(WriteError) when that fails
  // Ends a new version without keeping it (the old file stays as it was); any other file
  // is closed with its records, without a word when that fails.
  void discard();
  bool is_open() const { return file_ != nullptr; }
  int unit() const { return unit_; }
  const std::string& name() const { return name_; }
  // Bytes of records put since the last flush (or the open).
  std::size_t unflushed_bytes() const { return unflushed_; }

 private:
  int unit_;
  std::FILE* file_ = nullptr;
  std::size_t unflushed_ = 0;
  bool console_ = false;
  std::string name_;
  Replacement replacement_;  // pending while a new version is written
  char buffer_[1 << 16];
};

// The longest input record a read accepts, line end not counted: far above any real
// record, and a bound on the memory a file without line ends can take.
inline constexpr std::size_t kMaxInputRecord = std::size_t{1} << 20;

// A text value longer than its variable, which keeps only its first characters.
struct CutText {
  std::size_t line = 0, column = 0;
  std::string whole;
  const char* variable = nullptr;  // the target's name
};

// An input channel read by free-form read statements.
class InChannel {
 public:
  explicit InChannel(int unit) : unit_(unit) {}
  ~InChannel();
  InChannel(const InChannel&) = delete;
  InChannel& operator=(const InChannel&) = delete;

  // Opens an existing file; IoError(NotFound) when there is none (or it is a folder).
  void open_existing(std::string_view name);
  // Returns false instead of throwing when the file cannot be opened.
  bool try_open_existing(std::string_view name);
  // One free-form read statement: starts at the next record, reads as many records
  // as the list needs, skips the rest of the last one. IoError on failure, located
  // at the line and column of the file where the read went wrong. A UTF-8 byte-order
  // mark at the start of the file is skipped; a record longer than kMaxInputRecord
  // is a reading error.
  void read_free(const Target* targets, std::size_t n);
  void read_free(std::initializer_list<Target> targets) { read_free(targets.begin(), targets.size()); }
  void close();
  bool is_open() const { return file_ != nullptr; }
  int unit() const { return unit_; }
  const std::string& name() const { return name_; }

  // The records read so far: the number of the last one.
  std::size_t records_read() const { return line_number_; }
  // The line on which the last read statement found its first value.
  std::size_t statement_line() const { return statement_line_; }
  // The texts the last read statement had to cut to their variable's length.
  const std::vector<CutText>& cut_texts() const { return cut_texts_; }
  // Reads the next whole record (line end removed); false at the end of the file.
  bool read_record(std::string& line) { return next_record(line); }

 private:
  bool next_record(std::string& line);  // false at end of file; strips LF and CR LF
  void skip_byte_order_mark();
  int unit_;
  std::FILE* file_ = nullptr;
  std::string name_;
  std::size_t line_number_ = 0;   // records read so far
  std::size_t last_length_ = 0;   // characters of the last record
  bool last_had_end_ = true;      // the last record ended with a line end
  std::size_t statement_line_ = 0;
  std::vector<CutText> cut_texts_;
};

// Whether a file of this name exists.
bool file_exists(std::string_view name);

}  // namespace batchrect::textio
