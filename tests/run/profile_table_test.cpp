// --profile: every stage at every record. A final state's rows are the output concentration
// file's stages (liquid, boiling temperature and, where the mode writes it, the vapour
// block); an interval record's cube and top-tray rows are the run's table's; the file
// follows the table's rules for what it may replace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "process_runner.h"
#include "run_fixture.h"
#include "table/csv_table.h"
#include "table/profile_table.h"
#include "task/record_layouts.h"
#include "textio/write.h"

namespace batchrect::testing {
namespace {

constexpr int kPercentages = 10;  // of a composition: one per component
constexpr int kStages = 5;  // the cube and four trays

struct Capture : textio::RecordSink {
  std::vector<std::string> records;
  void put_record(std::string_view r) override { records.emplace_back(r); }
};

// The rows of a table after its header, cell by cell; the first two cells kept as text.
struct Row {
  int calculation = 0;
  std::string kind;
  std::vector<double> numbers;
};

std::vector<Row> rows_of(const std::string& text, const std::string& header) {
  const std::vector<std::string> lines = records_of(text);
  EXPECT_FALSE(lines.empty());
  if (lines.empty()) return {};
  EXPECT_EQ(lines.front(), header);
  std::vector<Row> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::stringstream in(lines[i]);
    std::string cell;
    Row row;
    std::getline(in, cell, ',');
    row.calculation = std::atoi(cell.c_str());
    std::getline(in, row.kind, ',');
    while (std::getline(in, cell, ',')) row.numbers.push_back(std::strtod(cell.c_str(), nullptr));
    rows.push_back(row);
  }
  return rows;
}

std::string formatted(const textio::Layout& layout, const double* values, std::size_t n) {
  Capture c;
  textio::write_layout(c, layout, values, n);
  return c.records.at(0);
}

// Mode 3 writes the vapour block into the output concentration files.
std::string two_calculations(const std::string& report = "rep.txt") {
  return "5 12.0 2 3 T\n"
         "60.0 6 T\n50.0 45.0 F\nconc1.txt cut1.txt " + report + " cut1.bmp\n" + kComponents +
         "40.3 4 F\n50.0 40.0 T\ncut1.txt cut2.txt " + report + " cut2.bmp\n" + kComponents;
}

TEST(ProfileTable, FinalRowsAreTheSavedStatesAndIntervalRowsTheTables) {
  const RunResult r = run_in_folder({{"task06.txt", two_calculations()}, {"conc1.txt", kCharge}},
                                    {"--csv", "t.csv", "--profile", "p.csv"});
  ASSERT_EQ(r.exit_status, 0) << r.console;
  const std::vector<Row> table = rows_of(read_file(r.folder + "/t.csv"), csv_header());
  const std::vector<Row> profile = rows_of(read_file(r.folder + "/p.csv"), profile_header());
  ASSERT_EQ(table.size(), 12u);
  ASSERT_EQ(profile.size(), table.size() * kStages);

  const RecordLayouts L;
  int finals = 0;
  for (std::size_t k = 0; k < table.size(); ++k) {
    const Row& t = table[k];
    for (int j = 0; j < kStages; ++j) {
      const Row& p = profile[k * kStages + j];
      ASSERT_EQ(p.numbers.size(), 3u + 2 * kPercentages);
      EXPECT_EQ(p.calculation, t.calculation);
      EXPECT_EQ(p.kind, t.kind);
      EXPECT_EQ(p.numbers[0], t.numbers[0]) << "the table's time, row " << k;
      EXPECT_EQ(p.numbers[1], j + 1) << "stages from 1, the cube";
    }
    // The cube's row holds the table's cube; the top tray's its temperature and distillate.
    const double* cube = profile[k * kStages].numbers.data() + 2;
    const double* top = profile[k * kStages + kStages - 1].numbers.data() + 2;
    EXPECT_EQ(cube[0], t.numbers[4]) << "cube temperature, row " << k;
    for (int i = 0; i < kPercentages; ++i) EXPECT_EQ(cube[1 + i], t.numbers[5 + i]) << k << " " << i;
    EXPECT_EQ(top[0], t.numbers[3]) << "top-tray temperature, row " << k;
    for (int i = 0; i < kPercentages; ++i) {
      EXPECT_EQ(top[1 + kPercentages + i], t.numbers[5 + 2 * kPercentages + i]) << k << " " << i;
    }
    if (t.kind != "final") continue;

    // Every stage of the saved state: ten liquid percentages and the boiling temperature,
    // then, after the empty record, the VAPOR record and another empty one, the vapour.
    const std::vector<std::string> saved =
        records_of(read_file(r.folder + "/cut" + std::to_string(++finals) + ".txt"));
    const std::size_t vapour_start = 1 + kStages + 1 + 1 + 1 + 1;
    ASSERT_GE(saved.size(), vapour_start + kStages);
    EXPECT_EQ(saved[1 + kStages + 2], "   VAPOR ");
    for (int j = 0; j < kStages; ++j) {
      const double* n = profile[k * kStages + j].numbers.data() + 2;
      double stage[kPercentages + 1];
      for (int i = 0; i < kPercentages; ++i) stage[i] = n[1 + i];
      stage[kPercentages] = n[0];
      EXPECT_EQ(saved[1 + j], formatted(L.final_stage, stage, kPercentages + 1)) << "stage " << j + 1;
      EXPECT_EQ(saved[vapour_start + j], formatted(L.composition, n + 1 + kPercentages, kPercentages))
          << "vapour of stage " << j + 1;
    }
  }
  EXPECT_EQ(finals, 2);
}

TEST(ProfileTable, ReplacesOnlyAnEarlierProfileAndIsNoOtherFileOfTheRun) {
  const std::string task = two_calculations();
  // Any other file is the user's own: a usage error, the file untouched; so is the table.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--profile", "task06.txt"}, {"--csv", "t.csv", "--profile", "./t.csv"}}) {
    const RunResult own = run_in_folder({{"task06.txt", task}, {"conc1.txt", kCharge}}, args);
    EXPECT_EQ(own.exit_status, 2) << args.back();
    EXPECT_NE(own.errors.find("--profile"), std::string::npos) << own.errors;
    EXPECT_EQ(read_file(own.folder + "/task06.txt"), task);
  }
  // An earlier profile is replaced.
  const RunResult again = run_in_folder(
      {{"task06.txt", task}, {"conc1.txt", kCharge}, {"p.csv", profile_header() + "\n1,final,0.0,1\n"}},
      {"--profile", "p.csv"});
  EXPECT_EQ(again.exit_status, 0) << again.console;
  EXPECT_EQ(rows_of(read_file(again.folder + "/p.csv"), profile_header()).size(), 12u * kStages);
  // A report named as the profile: error 11 before the calculation writes anything.
  const RunResult on = run_in_folder({{"task06.txt", two_calculations("p.csv")}, {"conc1.txt", kCharge}},
                                     {"--profile", "p.csv"});
  EXPECT_EQ(on.exit_status, 1);
  const std::vector<std::string> console = records_of(read_file(on.folder + "/console.out"));
  ASSERT_GE(console.size(), 2u);
  EXPECT_EQ(console[console.size() - 2], "  ONE FILE IS NAMED AS PROFILE TABLE AND AS REP_FILE p.csv" +
                                             std::string(20 - 5, ' '));
  EXPECT_EQ(read_file(on.folder + "/p.csv"), profile_header() + "\n");
}

}  // namespace
}  // namespace batchrect::testing
