// --csv: the run as one table. Every number of a row, printed in the field the console
// gives it, is the console's record; the rows follow the console's order; a run that
// ends on an error keeps the rows of what it computed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "process_runner.h"
#include "scratch_folder.h"
#include "table/csv_table.h"
#include "task/record_layouts.h"
#include "textio/io_error.h"
#include "textio/write.h"

namespace batchrect::testing {
namespace {

constexpr int kComponents = 10;
constexpr int kColumns = 7 + 3 * kComponents;

struct Capture : textio::RecordSink {
  std::vector<std::string> records;
  void put_record(std::string_view r) override { records.emplace_back(r); }
};

struct Row {
  std::string calculation, kind;
  std::vector<double> numbers;  // time, cube, receiver, top tray's and cube's temperatures, 30 percentages
  std::vector<std::string> cells;  // as written
};

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  return cells;
}

// The table's rows; every row has every column and ends with a line end.
std::vector<Row> rows_of(const std::string& text) {
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "the last row is complete";
  std::vector<std::string> lines = records_of(text);
  EXPECT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), csv_header());
  std::vector<Row> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = split(lines[i]);
    EXPECT_EQ(cells.size(), static_cast<std::size_t>(kColumns)) << lines[i];
    if (cells.size() != static_cast<std::size_t>(kColumns)) continue;
    Row row{cells[0], cells[1], {}, cells};
    for (std::size_t k = 2; k < cells.size(); ++k) {
      char* end = nullptr;
      row.numbers.push_back(std::strtod(cells[k].c_str(), &end));
      EXPECT_EQ(*end, '\0') << cells[k];
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string formatted(const textio::Layout& layout, std::initializer_list<textio::Value> values) {
  Capture c;
  textio::write_layout(c, layout, values);
  return c.records.at(0);
}

std::string formatted(const textio::Layout& layout, const double* values) {
  Capture c;
  textio::write_layout(c, layout, values, kComponents);
  return c.records.at(0);
}

std::string component_lines() {
  std::string s;
  for (int i = 1; i <= kComponents; ++i) s += "1.0 " + std::to_string(10 * i) + "\n";
  return s;
}

const char* const kCharge = "5000.0\n2.0 3.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.0\n";

// A fresh start, then a continuation from its output file with other flows; the second
// calculation's block can make its reflux exceed its vapour (error 3).
std::string two_calculations(const char* second_flows) {
  return "5 12.0 2 0 T\n"
         "60.0 6 T\n50.0 45.0 F\nconc1.txt cut1.txt rep.txt cut1.bmp\n" + component_lines() +
         "40.0 4 F\n" + second_flows + "\ncut1.txt cut2.txt rep.txt cut2.bmp\n" + component_lines();
}

// Walks the console beside the table: each interval block (amounts record, then the
// cube's, the receiver's and the vapour's percentages) and each final block (heading,
// cube, receiver) must be the matching row printed in the console's fields.
void expect_rows_match_console(const std::vector<Row>& rows, const std::vector<std::string>& console) {
  const RecordLayouts L;
  std::size_t line = 0;
  for (const Row& row : rows) {
    const double* n = row.numbers.data();
    if (row.kind == "interval") {
      const int calculation = std::atoi(row.calculation.c_str());
      // The amounts record is searched for; the composition records follow it at once.
      const std::string amounts = formatted(L.interval_console,
          {textio::Value::R8(n[0]), textio::Value::R8(n[1]), textio::Value::R8(n[2]),
           textio::Value::R8(n[3]), textio::Value::I4(calculation)});
      while (line < console.size() && console[line] != amounts) ++line;
      ASSERT_LT(line, console.size()) << "no console record '" << amounts << "'";
      ++line;
      for (int part = 0; part < 3; ++part) {
        ASSERT_LT(line, console.size());
        EXPECT_EQ(console[line++], formatted(L.composition, n + 5 + part * kComponents))
            << "interval at " << n[0] << ", composition " << part;
      }
    } else {
      ASSERT_EQ(row.kind, "final");
      while (line < console.size() && console[line] != " FINAL CONCENTRATION VALUES") ++line;
      ASSERT_LT(line, console.size()) << "no final heading";
      ++line;
      for (int part = 0; part < 2; ++part) {
        ASSERT_LT(line, console.size());
        EXPECT_EQ(console[line++], formatted(L.composition, n + 5 + part * kComponents))
            << "final state, composition " << part;
      }
    }
  }
}

int count_interval_records(const std::vector<std::string>& console, int calculation) {
  // time F10.2, cube F10.4, receiver F10.4, top-tray temperature F8.2, calculation I3
  const std::regex record(R"( +-?\d+\.\d{2} +-?\d+\.\d{4} +-?\d+\.\d{4} +-?\d+\.\d{2} +(\d+))");
  int n = 0;
  std::smatch m;
  for (const std::string& r : console) {
    if (std::regex_match(r, m, record) && std::stoi(m[1]) == calculation) ++n;
  }
  return n;
}

TEST(CsvTable, EveryValueIsTheConsolesRecordInFullPrecision) {
  const RunResult r = run_in_folder({{"task06.txt", two_calculations("50.0 40.0 T")}, {"conc1.txt", kCharge}},
                                    {"--csv", "run.csv"});
  ASSERT_EQ(r.exit_status, 0) << r.console;
  const std::vector<Row> rows = rows_of(read_file(r.folder + "/run.csv"));
  const std::vector<std::string> console = records_of(read_file(r.folder + "/console.out"));

  // 6 intervals and the final state, then 4 and the final state.
  std::vector<std::string> kinds;
  for (const Row& row : rows) kinds.push_back(row.calculation + " " + row.kind);
  std::vector<std::string> expected;
  for (int i = 0; i < 6; ++i) expected.push_back("1 interval");
  expected.push_back("1 final");
  for (int i = 0; i < 4; ++i) expected.push_back("2 interval");
  expected.push_back("2 final");
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(count_interval_records(console, 1), 6);
  EXPECT_EQ(count_interval_records(console, 2), 4);
  expect_rows_match_console(rows, console);

  // Process time runs on across the calculations: 0, 10, ..., 50, final 60, then 60 ... 90, 100.
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0].numbers[0], 0.0);
  EXPECT_EQ(rows[5].numbers[0], 50.0);
  EXPECT_EQ(rows[6].numbers[0], 60.0);
  EXPECT_EQ(rows[7].numbers[0], 60.0);
  EXPECT_EQ(rows[11].numbers[0], 100.0);
  // Cube and receiver over the first calculation: 4952 g less 5 g/min, 5 g/min collected
  // (above the receiver's starting trace of 1e-5 g).
  EXPECT_DOUBLE_EQ(rows[6].numbers[1], 4952.0 - 5.0 * 60.0);
  EXPECT_NEAR(rows[6].numbers[2], 5.0 * 60.0, 1e-4);
  // A fresh receiver for the continuation (its flag T): it starts near zero.
  EXPECT_LT(rows[7].numbers[2], 1e-3);

  // The final state's amounts and top-tray temperature are those the output file records
  // (which holds the amounts in single precision).
  const std::vector<std::string> cut1 = records_of(read_file(r.folder + "/cut1.txt"));
  const RecordLayouts L;
  const double* f = rows[6].numbers.data();
  auto single = [](double x) { return static_cast<double>(static_cast<float>(x)); };
  using textio::Value;
  EXPECT_EQ(cut1.at(0), formatted(L.final_amounts, {Value::R8(single(f[1])), Value::R8(single(f[2])),
                                                      Value::R8(single(f[0])), Value::R8(single(12.0))}));
  // Records of cube, four trays, receiver: the top tray is the fifth; its temperature field
  // follows ten E14.8 fields of 16 characters after the two leading blanks.
  EXPECT_EQ(cut1.at(5).substr(2 + 10 * 16, 8), formatted(textio::Layout("(F8.2)"), {textio::Value::R8(f[3])}));
  // The cube's boiling temperature is the first stage's of the file.
  EXPECT_EQ(cut1.at(1).substr(2 + 10 * 16, 8), formatted(textio::Layout("(F8.2)"), {textio::Value::R8(f[4])}));

  // Every real is written as a real, whole numbers too: the first row's 4952 g and 0 min.
  EXPECT_EQ(rows[0].cells[2], "0.0");
  EXPECT_EQ(rows[0].cells[3], "4952.0");
  for (const Row& row : rows) {
    for (std::size_t k = 2; k < row.cells.size(); ++k) {
      EXPECT_NE(row.cells[k].find_first_of(".en"), std::string::npos) << row.cells[k];
    }
  }
}

TEST(CsvTable, TimeRunsOnWithoutAStepBackIntoAContinuation) {
  // 40.3 min is not a single-precision number: the saved state records 40.3000, read back as
  // 40.29999924 min, from which the continuation's clock starts in the console.
  const std::string task = "5 12.0 2 0 T\n"
                           "40.3 2 T\n50.0 45.0 F\nconc1.txt cut1.txt rep.txt cut1.bmp\n" + component_lines() +
                           "40.0 4 F\n50.0 40.0 T\ncut1.txt cut2.txt rep.txt cut2.bmp\n" + component_lines();
  const RunResult r = run_in_folder({{"task06.txt", task}, {"conc1.txt", kCharge}}, {"--csv", "run.csv"});
  ASSERT_EQ(r.exit_status, 0) << r.console;
  const std::vector<Row> rows = rows_of(read_file(r.folder + "/run.csv"));
  ASSERT_EQ(rows.size(), 2u + 1u + 4u + 1u);
  const double end = rows[2].numbers[0];
  ASSERT_EQ(rows[2].kind, "final");
  ASSERT_LT(static_cast<double>(static_cast<float>(end)), end) << "the saved time is below the end";
  for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_LE(rows[k - 1].numbers[0], rows[k].numbers[0]) << k;
  // The continuation counts from the unrounded end, an interval of 10 min at a time.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(rows[3 + k].numbers[0], end + 10.0 * k) << k;
  EXPECT_EQ(rows[7].numbers[0], end + 40.0);
  // The console keeps the rounded start.
  expect_rows_match_console(rows, records_of(read_file(r.folder + "/console.out")));
}

TEST(CsvTable, RunEndingOnAnErrorKeepsTheRowsOfWhatWasComputed) {
  // The second calculation's reflux exceeds its vapour: error 3 before its time loop.
  const RunResult r = run_in_folder({{"task06.txt", two_calculations("45.0 50.0 F")}, {"conc1.txt", kCharge}},
                                    {"--csv", "run.csv"});
  ASSERT_EQ(r.exit_status, 1) << r.console;
  const std::vector<Row> rows = rows_of(read_file(r.folder + "/run.csv"));
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows.back().calculation + " " + rows.back().kind, "1 final");
  expect_rows_match_console(rows, records_of(read_file(r.folder + "/console.out")));
}

TEST(CsvTable, ReplacesOnlyAnEarlierTableAndNamesItsOpenFailure) {
  // An old table is emptied even when the run stops at once (no task file: error 8).
  const RunResult r = run_in_folder({{"run.csv", csv_header() + "\n1,interval,0\n"}},
                                    {"--csv", "run.csv", "none.txt"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(read_file(r.folder + "/run.csv"), csv_header() + "\n");
  // So is a table of the version before, whose columns had other names.
  const RunResult before = run_in_folder({{"run.csv", csv_header_before() + "\n1,interval,0\n"}},
                                         {"--csv", "run.csv", "none.txt"});
  EXPECT_EQ(before.exit_status, 1);
  EXPECT_EQ(read_file(before.folder + "/run.csv"), csv_header() + "\n");

  // Any other file is the user's: the task file, a charge. Refused as a usage error, untouched.
  const std::string task = two_calculations("50.0 40.0 T");
  for (const char* name : {"task06.txt", "conc1.txt"}) {
    const RunResult own = run_in_folder({{"task06.txt", task}, {"conc1.txt", kCharge}}, {"--csv", name});
    EXPECT_EQ(own.exit_status, 2) << name;
    EXPECT_NE(own.console.find("--csv '" + std::string(name) + "': that file exists"), std::string::npos)
        << own.console;
    EXPECT_EQ(read_file(own.folder + "/task06.txt"), task);
    EXPECT_EQ(read_file(own.folder + "/conc1.txt"), kCharge);
  }

  // A calculation's output named as the table: error 11 before that calculation writes anything,
  // the rows of the calculations before it kept.
  for (const auto& [name, role, rows] : std::vector<std::tuple<std::string, std::string, int>>{
           {"rep.txt", "REP_FILE", 0}, {"cut1.txt", "OUTPUT CONC_FILE", 0}, {"cut2.txt", "OUTPUT CONC_FILE", 7}}) {
    const RunResult on = run_in_folder({{"task06.txt", task}, {"conc1.txt", kCharge}}, {"--csv", name});
    EXPECT_EQ(on.exit_status, 1) << name;
    const std::vector<std::string> console = records_of(read_file(on.folder + "/console.out"));
    ASSERT_GE(console.size(), 2u);
    EXPECT_EQ(console[console.size() - 2], "  ONE FILE IS NAMED AS CSV TABLE AND AS " + role + " " + name +
                                               std::string(20 - name.size(), ' '))
        << name;
    EXPECT_EQ(console.back(), " PROGRAM ERROR 11");
    EXPECT_EQ(rows_of(read_file(on.folder + "/" + name)).size(), static_cast<std::size_t>(rows)) << name;
  }

  // The open itself keeps the rule, for a file put under the name after the run looked at it.
  {
    const ScratchFolder folder("batchrect-table");
    std::ofstream(folder.file("task06.txt"), std::ios::binary) << task;
    CsvTable table;
    EXPECT_THROW(table.open_replace(folder.file("task06.txt")), textio::IoError);
    EXPECT_FALSE(table.is_open());
    EXPECT_EQ(read_file(folder.file("task06.txt")), task);
  }

  const RunResult bad = run_in_folder({{"task06.txt", two_calculations("50.0 40.0 T")}, {"conc1.txt", kCharge}},
                                      {"--csv", "no-such-folder/run.csv"});
  EXPECT_EQ(bad.exit_status, 1);
  EXPECT_NE(bad.console.find("open failure, unit 10, file no-such-folder/run.csv"), std::string::npos) << bad.console;
}

}  // namespace
}  // namespace batchrect::testing
