// The check and the engine agree: every text of the fuzz corpus and many
// random texts are run through the engine with ample data of every kind,
// in a record that neither stops nor suppresses nor drops anything, and
// checked.  When the run reports an error that the text alone decides, the
// check reports the same error at the same position with the same detail
// line; when the run reports none, the check finds none; and the check never
// reports an error before the place where the run went past.
#include <gtest/gtest.h>

#include <tably/tably.hpp>

#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.hpp"
#include "support.hpp"

#ifndef TABLY_CORPUS_DIR
#error "TABLY_CORPUS_DIR names the fuzz corpus of the engine"
#endif

using namespace tably_d_m;

namespace {

constexpr int32_t out_unit = 7, err_unit = 8;

// Where the check could not tell the engine's report from the text alone.
struct notes_kept {
  std::vector<std::pair<int32_t, std::string_view>> maybe_at;
  int32_t undecided_at = 0;
  void maybe(int32_t position, std::string_view errtxt) { maybe_at.emplace_back(position, errtxt); }
  void undecided(int32_t position) {
    if (undecided_at == 0) undecided_at = position;
  }
};

struct record_choice {
  int32_t line_len = 128;
  int32_t fpprec = 16;
  int32_t tabspa = 10;
};

// The errors whose report the text alone decides.
bool text_decided(int32_t ierr, const std::string& detail) {
  if (ierr == 4 || ierr == 7 || ierr == 11) return true;
  if (ierr != 1) return false;
  for (const std::string_view m :
       {detail::msg::lone_o, detail::msg::e_first, detail::msg::e_digits, detail::msg::f_width,
        detail::msg::f_text, detail::msg::m_nine, detail::msg::m_confused, detail::msg::m_missing,
        detail::msg::h_room, detail::msg::h_no_end})
    if (detail == m) return true;
  return false;
}

std::string shown(std::string_view t) {
  std::string s;
  for (const char ch : t) {
    const auto u = static_cast<unsigned char>(ch);
    if (u >= 32 && u < 127) {
      s += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      s += hex;
    }
  }
  return s;
}

class comparison {
 public:
  comparison() {
    sink_ = std::fopen("/dev/null", "w");
    for (const int32_t u : {0, 6, out_unit}) EXPECT_EQ(attach_unit(u, sink_), 0);
  }
  ~comparison() {
    for (const int32_t u : {0, 6, out_unit, err_unit}) detach_unit(u);
    std::fclose(sink_);
  }
  comparison(const comparison&) = delete;
  comparison& operator=(const comparison&) = delete;

  int texts = 0, decided = 0, others = 0, uncertain = 0, clean = 0;

  void compare(std::string_view text, const record_choice& rc) {
    ++texts;
    // The run, its report on the error unit.
    char* buf = nullptr;
    std::size_t len = 0;
    std::FILE* f = open_memstream(&buf, &len);
    EXPECT_EQ(attach_unit(err_unit, f), 0);
    tably_ty e;
    e.line_len = rc.line_len;
    e.fpprec = rc.fpprec;
    e.kdf = rc.fpprec;
    e.tabspa = rc.tabspa;
    e.lstop = 9;
    e.lprint = -1;
    e.dblev = INT32_MAX;
    e.munit = out_unit;
    e.eunit = err_unit;
    const call_ended run = run_call(e, text, data_.d);
    (void)flush_unit(err_unit);
    detach_unit(err_unit);
    std::fclose(f);
    const std::string detail = run.ierr ? detail_of(std::string_view(buf, len)) : std::string{};
    std::free(buf);

    notes_kept notes;
    const detail::problem p = detail::check(text, notes);
    char pd[128] = {};
    detail::detail_line(p, pd, sizeof pd - 1);

    const std::string where =
        "text \"" + shown(text) + "\" (line_len " + std::to_string(rc.line_len) + ", fpprec " +
        std::to_string(rc.fpprec) + "): run ierr " + std::to_string(run.ierr) + " at " +
        std::to_string(run.position) + " \"" + detail + "\"; check ierr " + std::to_string(p.ierr) +
        " at " + std::to_string(p.position) + " \"" + pd + "\"";
    if (run.ierr == 0) {
      ++clean;
      EXPECT_EQ(p.ierr, 0) << where;
      return;
    }
    if (!text_decided(run.ierr, detail)) {
      ++others;
      EXPECT_TRUE(p.ierr == 0 || p.position >= run.position) << where;
      return;
    }
    if (was_uncertain(notes, run.position, detail)) {
      ++uncertain;
      EXPECT_TRUE(p.ierr == 0 || p.position >= run.position) << where;
      return;
    }
    ++decided;
    EXPECT_TRUE(p.ierr == run.ierr && p.position == run.position && detail == pd) << where;
  }

 private:
  // The first detail line of a report.
  static std::string detail_of(std::string_view out) {
    const tt::report_parts r = tt::read_report(tt::split_lines(std::string(out)));
    return r.detail.empty() ? "(no report)" : r.detail.front();
  }

  static bool was_uncertain(const notes_kept& n, int32_t position, const std::string& detail) {
    if (n.undecided_at != 0 && position >= n.undecided_at) return true;
    for (const auto& [at, errtxt] : n.maybe_at)
      if (at == position && std::string_view(detail).substr(0, errtxt.size()) == errtxt)
        return true;
    return false;
  }

  tt::ample_data data_;
  std::FILE* sink_ = nullptr;
};

// A corpus file as the engine's fuzz target reads it: a header of 18 bytes
// (the record's line length, digits and tab spacing among them), then up to
// six texts separated by NUL bytes, line ends turned into carriage returns.
// A line length given here replaces the header's.
void compare_corpus_file(comparison& cmp, const std::string& bytes, int32_t line_len = 0) {
  constexpr std::size_t header = 18;
  unsigned char h[header] = {};
  for (std::size_t k = 0; k < header && k < bytes.size(); ++k)
    h[k] = static_cast<unsigned char>(bytes[k]);
  record_choice rc;
  rc.line_len = line_len > 0 ? line_len : 1 + (h[0] | h[1] << 8) % 400;
  rc.fpprec = -20 + h[2] % 61;
  rc.tabspa = static_cast<int8_t>(h[5]);
  std::string texts = bytes.size() > header ? bytes.substr(header) : std::string{};
  for (char& ch : texts)
    if (ch == '\n') ch = '\r';
  std::string_view rest(texts);
  for (int calls = 0; calls < 6; ++calls) {
    const std::size_t cut = rest.find('\0');
    cmp.compare(rest.substr(0, cut), rc);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
}

// Each file with the line length of its header, and again at line lengths
// 1, 2 and 40, where characters wider than the line are lines of their own.
TEST(CheckAgainstEngine, EveryTextOfTheFuzzCorpus) {
  comparison cmp;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TABLY_CORPUS_DIR)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    compare_corpus_file(cmp, bytes);
    for (const int32_t len : {1, 2, 40}) compare_corpus_file(cmp, bytes, len);
    ++files;
  }
  EXPECT_GT(files, 0);
  std::printf(
      "%d files, %d texts: %d with an error the text decides, %d with other errors, %d uncertain, "
      "%d clean\n",
      files, cmp.texts, cmp.decided, cmp.others, cmp.uncertain, cmp.clean);
}

// Random texts made of pieces of directives, their arguments and the
// characters that end them, so that most texts hold several directives and
// many of them an error.
struct random_texts {
  uint64_t state = 0x9e3779b97f4a7c15ULL;
  uint64_t next() {  // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545f4914f6cdd1dULL;
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

  std::string text() {
    static const char* const pieces[] = {
        "$",       "$$",     "$A",     "$A$T",  "$M",      "$M$T",   "$ZA",    "$O",     "$O$O",
        "$O<1C",   "$O>2ab", "$O 5",   "$O|45", "$O|55",   "$O-2",   "$O3",    "$O?",    "$B",
        "$C",      "$D",     "$D4",    "$D-3",  "$D0",     "$E",     "$E34",   "$E0",    "$E9",
        "$Ex",     "$F",     "$FI",    "$FI3",  "$FI5.3",  "$FF8.2", "$FF8",   "$FE10.", "$FD",
        "$FX",     "$F0",    "$FI-2",  "$G",    "$J",      "$3G",    "$0J",    "$2F",    "$H",
        "$H|",     "$H$",    "$I",     "$K",    "$K2",     "$L",     "$L50",   "$N",     "$P",
        "$Q",      "$QB",    "$QBI",   "$QOV",  "$QZI",    "$QX",    "$QBX",   "$R",     "$S",
        "$T",      "$3T",    "$U",     "$U6",   "$V",      "$W",     "$V$O-2", "$X",     "$X3",
        "$Y",      "$y",     "$Y|",    "$y|",   "$Z",      "$ZR",    "$ZF",    "$ZFD",   "$ZFE9.3,",
        "$ZFF8.1", "$ZFX",   "$ZG",    "$ZV",   "$ZX",     "$q",     "$5 ",    "$3",     "$ ",
        "4RN|",    "CF|",    "10Lab|", "5Xab|", "2Rabcd|", "6C$I|",  "8R$$|",  "|",      " ",
        "ab",      "x",      ".",      ",",     "-",       "1",      "9",      "R",      "C",
        "L",       "O",
    };
    return join(below(4) == 0 ? (below(2) ? "$H|" : "$N$H|") : "", pieces, 12);  // maybe a heading
  }

  // An opening, then 1 to `most` pieces picked at random.
  template <std::size_t N>
  std::string join(std::string t, const char* const (&pieces)[N], std::size_t most) {
    const std::size_t count = 1 + below(most);
    for (std::size_t k = 0; k < count; ++k) t += pieces[below(N)];
    return t;
  }

  // The same with UTF-8 characters of one and two columns and of none, as
  // plain text, heading texts, justification letters, special characters
  // and characters after a dollar sign.
  std::string utf8_text() {
    static const char* const pieces[] = {
        "é",
        "中",
        "😀",
        "e\xCC\x81",
        "\xCC\x81",
        "°C",
        "µs",
        "Δt",
        "名前",
        " 中",
        "中 ",
        "$中",
        "$3中",
        "$Q中",
        "$Z中",
        "$F中",
        "4R中|",
        "4中x|",
        "3R名前|",
        "2R中|",
        "5L😀😀|",
        "│",
        "│4R中│",
        "$Y│",
        "$y│",
        "$$",
        "$I",
        "$T",
        "$E34",
        "$N",
        "$B",
        "$P",
        "$5 ",
        "$H",
        "$C",
        " ",
        "ab",
        "x",
        "|",
        "4RN|",
        "$M$O 2中文$O$O",
        "$M$O<2°C$O$O",
        "$M$O<9中$O$O",
        "$V",
        "$W",
        "$S",
        "$X",
        "$O",
    };
    static const char* const openings[] = {"$H|", "$H│", "中$H|", "", "", ""};
    return join(openings[below(6)], pieces, 10);
  }
};

TEST(CheckAgainstEngine, RandomTexts) {
  comparison cmp;
  random_texts gen;
  const record_choice records[] = {
      {128, 16, 10}, {40, 4, 8}, {75, -3, 10}, {249, -20, 1}, {20, 8, 3}};
  for (int k = 0; k < 40000; ++k) cmp.compare(gen.text(), records[k % 5]);
  std::printf(
      "%d texts: %d with an error the text decides, %d with other errors, %d uncertain, %d clean\n",
      cmp.texts, cmp.decided, cmp.others, cmp.uncertain, cmp.clean);
}

TEST(CheckAgainstEngine, RandomUtf8TextsAtShortLineLengths) {
  comparison cmp;
  random_texts gen;
  const record_choice records[] = {{1, 16, 10}, {2, 4, 8}, {40, -3, 10}, {3, 8, 3}, {128, 16, 10}};
  for (int k = 0; k < 40000; ++k) cmp.compare(gen.utf8_text(), records[k % 5]);
  std::printf(
      "%d texts: %d with an error the text decides, %d with other errors, %d uncertain, %d clean\n",
      cmp.texts, cmp.decided, cmp.others, cmp.uncertain, cmp.clean);
}

}  // namespace
