/* A plain C program on the C interface: the record's layout, its defaults,
 * a file for both outputs, data passed by address, a message
 * with its error index, and the statistics that come back.  Exits 0 when
 * everything printed is what it should be. */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <tably/dtably.h>

static int failures = 0;

static void check(int ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "ctest_binding: %s\n", what);
    ++failures;
  }
}

/* The layout a C caller relies on: the name, then the thirteen integers in order. */
static void check_layout(void) {
  check(offsetof(dtably_ty, ename) == 0, "ename first");
  check(offsetof(dtably_ty, fpprec) == 32, "fpprec after the 32 characters of ename");
  check(offsetof(dtably_ty, dblev) == 32 + 9 * 4, "dblev tenth of the integers");
  check(offsetof(dtably_ty, cstruct) == 32 + 12 * 4, "cstruct thirteenth of the integers");
  check(offsetof(dtably_ty, max_items) == 32 + 13 * 4 &&
            offsetof(dtably_ty, edge_items) == 32 + 14 * 4,
        "max_items and edge_items after cstruct");
  check(sizeof(dtably_ty) == 32 + 15 * 4, "no padding");
  check(m_rdat == 2013 && m_rmat == 2014 && m_zdat == 2015 && m_zmat == 2016 && m_idat == 2017 &&
            m_imat == 2018 && m_ix == 2019 && m_ptext == 2020,
        "option flags 2013 to 2020");
}

static int read_file(const char *path, char *buf, size_t size) {
  FILE *f = fopen(path, "r");
  size_t n;
  if (!f) return 0;
  n = fread(buf, 1, size - 1, f);
  buf[n] = '\0';
  fclose(f);
  return 1;
}

int main(void) {
  const char *path = "ctest_binding_out.txt";
  int idat[3] = {42, -7, 5};
  int ix[1] = {3};
  double rdat[1] = {0.5};
  char got[4096];
  char rule[129];
  char want[4096];
  dtably_ty e;

  check_layout();
  allocate_dtably_interface(2, 1);
  get_dtably_defaults(&e);
  check(strcmp(e.ename, "Undefined") == 0, "default name");
  check(e.fpprec == 16 && e.kdf == 16 && e.line_len == 128 && e.munit == 6 && e.eunit == 6,
        "default digits, line length and units");
  check(e.maxerr == 0 && e.lstop == 3 && e.lprint == 3 && e.errcnt == 0 && e.dblev == 3,
        "default thresholds and statistics");
  check(e.cinit == 1234565 && e.cthread == 0 && e.cstruct == 1, "binding fields");
  strcpy(e.ename, "ctest");

  open_dtably_files(&e, 3, path);
  dtably(&e, "idat: $I $I$N$Yab$y [$P]", m_idat, 2, idat, m_ix, 1, ix, m_ptext, "inserted", 0);
  dtably(&e, "r=$FF5.2", m_rdat, 1, rdat, 0);
  dtably(&e, "$E34Index $I.", m_idat, 3, idat, 0);
  close_dtably_files(&e);
  check(e.errcnt == 1, "one message counted");
  check(e.maxerr == 34042, "seriousness of the message");

  memset(rule, '$', 128);
  rule[128] = '\0';
  sprintf(want,
          "idat: 42 -7\n"
          "ababab [inserted]\n"
          "r= 0.50\n"
          "\n%s\nctest reports error: Stop level=3 Print level=4 Error index=42\n"
          "Index -7.\n%s\n\n",
          rule, rule);
  check(read_file(path, got, sizeof got), "the file can be read");
  check(strcmp(got, want) == 0, "the file holds the expected lines");
  if (strcmp(got, want) != 0) fprintf(stderr, "got:\n%s\nwanted:\n%s\n", got, want);
  remove(path);
  deallocate_dtably_interface();
  return failures == 0 ? 0 : 1;
}
