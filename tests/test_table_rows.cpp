// Table rows never lose what they print: the table's last section keeps
// whatever a row prints past its break, on that section's line, and every
// block keeps one line per row.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <tably/tably.hpp>

#include "support.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;
using tt::rep;

namespace {

using tt::rj;

std::string rstrip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct row_call {
  std::string text;
  std::vector<double> rdat = {};
  std::vector<int32_t> idat = {};
};

struct overflow_case {
  const char* name;
  int32_t line_len;
  std::string heading;
  std::vector<row_call> rows;
  lines want;  // everything on unit 6 once "$B" has ended the table
};

void PrintTo(const overflow_case& c, std::ostream* os) { *os << c.name; }

class LastSection : public ::testing::TestWithParam<overflow_case> {};

TEST_P(LastSection, KeepsTheRestOfTheRow) {
  const auto& p = GetParam();
  tt::capture cap;
  tably_ty e;
  e.line_len = p.line_len;
  tably(e, p.heading);
  for (const row_call& r : p.rows) {
    tably_data d;
    if (!r.idat.empty()) d.idat = r.idat;
    if (!r.rdat.empty()) d.rdat = r.rdat;
    tably(e, r.text, d);
  }
  tably(e, "$B");
  EXPECT_EQ(cap.lines(), p.want) << tt::join(cap.lines());
  EXPECT_EQ(e.errcnt, 0);
  EXPECT_EQ(e.lentry, 1);
  EXPECT_EQ(e.sunit, 0);
}

// A row of label 1 in the five-column table at line length 40, followed by
// 300 more characters: the part in the last section fills the buffer (250
// characters, label included), and the rest goes on a line of its own.
const std::string long_row =
    "   1        a1        b1        c1        d1        e1" + rep('x', 300);

INSTANTIATE_TEST_SUITE_P(
    Rows, LastSection,
    ::testing::Values(
        // One section at the default line length: the value of row 1 (a
        // user field wider than the room left), all of row 2's sixteen
        // digits with their exponent, and all of row 3.
        overflow_case{"one section",
                      128,
                      "$H|4RN|10RValue|",
                      {{"   1$FE12.4", {1.2345e12}},
                       {"   2$R", {1.2345e12}},
                       {"   3 and a long comment that runs past the table"}},
                      {"   N     Value", "   1  1.2345E+12", "   21.234500000000000E+12",
                       "   3 and a long comment that runs past the table"}},
        overflow_case{
            "two sections",
            30,
            "$H|4RN|10Ra|10Rb|10Rc|",
            {{"   1        a1        b1        c1 and more"},
             {"   2        a2        b2        c2"}},
            {"   N         a         b", "   1        a1        b1", "   2        a2        b2",
             "   N         c", "   1        c1 and more", "   2        c2"}},
        // Past the buffer: the line is written and the rest continues on a
        // line of its own in the same block; the next row follows it.
        overflow_case{
            "past the buffer",
            40,
            "$H|4RN|10Ra|10Rb|10Rc|10Rd|10Re|",
            {{long_row}, {"   2        a2        b2        c2        d2        e2"}},
            {"   N         a         b         c", "   1        a1        b1        c1",
             "   2        a2        b2        c2", "   N         d         e",
             "   1        d1        e1" + rep('x', 226), rep('x', 74), "   2        d2        e2"}},
        // A field that does not fit what is left of the buffer starts the
        // next line of the block.
        overflow_case{"field past the buffer",
                      128,
                      "$H|4RN|10RValue|",
                      {{"   1" + rep('y', 236) + "$FE12.4", {1.2345e12}}},
                      {"   N     Value", "   1" + rep('y', 236), "  1.2345E+12"}},
        // Sparse entries that do not fit the room left in the last section
        // (entry width 13) stay on the row's line.
        overflow_case{
            "sparse entries",
            128,
            "$H|4RN|10Ra|",
            {{"$D4   1$S", {7.46, 0.946, 1.78, -9.4}, {3, 9, 23, 40}}},
            {"   N         a", "   1 ( 3, 7.4600) ( 9, 0.9460) (23, 1.7800) (40,-9.4000)"}},
        // An integer that does not fit what is left of the buffer, in a row
        // that has not passed its section's break yet.
        overflow_case{"integer past the buffer",
                      245,
                      "$H|4RN|240Ra|",
                      {{"   1" + rep('y', 240) + "$I", {}, {1234567890}}},
                      {"   N" + rj("a", 240), "   1" + rep('y', 240), "1234567890"}},
        // A bit string that does not fit what is left of the buffer starts
        // the next line of the block whole.
        overflow_case{"bit string past the buffer",
                      245,
                      "$H|4RN|240Ra|",
                      {{"   1" + rep('y', 240) + "$QZI", {}, {1431655765}}},
                      {"   N" + rj("a", 240), "   1" + rep('y', 240), "Z\"55555555\""}}));

// Random tables of plain rows: every character of every row reaches the
// output in order, each later block holds exactly one line per row that
// starts with the row's label column (or is blank when the row ended
// earlier), and no line is longer than the buffer.
TEST(TableRows, EveryCharacterOfEveryRowIsPrinted) {
  std::mt19937 rng(20240613);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::string letters =
      "abcdefghijklmnopqrstuvwxyz0123456789 .,;:-+*/()[]ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  auto random_text = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
      s += letters[static_cast<std::size_t>(pick(0, static_cast<int>(letters.size()) - 1))];
    return s;
  };
  int tables = 0;
  for (int sample = 0; sample < 3000; ++sample) {
    const int32_t line_len = pick(20, 130);
    const int label = pick(1, 8);
    const int ncols = pick(1, 12);
    // The heading and the line it lays out, column by column.
    std::string heading = "$H|" + std::to_string(label) + "RN|";
    std::string laid_out = rj("N", label);
    for (int k = 0; k < ncols; ++k) {
      const int width = pick(1, 30);
      const char just = "CRL"[pick(0, 2)];
      std::string head = random_text(pick(1, width));
      heading += std::to_string(width) + just + head + "|";
      const int slack = width - static_cast<int>(head.size());
      const int lead = just == 'R' ? slack : just == 'C' ? (slack + 1) / 2 : 0;
      laid_out += rep(' ', lead) + head + rep(' ', slack - lead);
    }
    tt::capture cap;
    tably_ty e;
    e.line_len = line_len;
    e.lstop = 4;
    tably(e, heading);
    if (e.lentry != -3) continue;  // a layout the table cannot take (too wide, seven sections)
    ++tables;
    const int sections = e.brk_lines + 1;
    const int nrows = pick(0, 6);
    std::vector<std::string> rows;
    for (int r = 0; r < nrows; ++r) {
      rows.push_back(random_text(pick(1, 240)));
      tably(e, rows.back());
    }
    tably(e, "$B");
    ASSERT_EQ(e.errcnt, 0) << heading;
    const lines out = cap.lines();
    const std::string context = heading + " at " + std::to_string(line_len) + "\n" + tt::join(out);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(sections * (nrows + 1))) << context;
    for (const std::string& l : out) ASSERT_LE(l.size(), 250u) << context;
    auto piece = [&](int sec, int r) {
      return out[static_cast<std::size_t>(sec * (nrows + 1) + r)];
    };
    // The heading's sections put together give its whole line.
    std::string head = piece(0, 0);
    for (int s = 1; s < sections; ++s) head += piece(s, 0).substr(static_cast<std::size_t>(label));
    ASSERT_EQ(head, laid_out) << context;
    for (int r = 0; r < nrows; ++r) {
      const std::string& row = rows[static_cast<std::size_t>(r)];
      std::string joined = piece(0, r + 1);
      for (int s = 1; s < sections; ++s) {
        const std::string p = piece(s, r + 1);
        if (!rstrip(p).empty()) {  // else the row ended in an earlier section
          ASSERT_EQ(p.substr(0, static_cast<std::size_t>(label)),
                    row.substr(0, static_cast<std::size_t>(label)))
              << context;
        }
        joined += p.substr(static_cast<std::size_t>(label));
      }
      ASSERT_EQ(rstrip(joined), rstrip(row)) << "row " << r << "\n" << context;
    }
  }
  EXPECT_GT(tables, 1000) << "most samples make a table";
}

}  // namespace
