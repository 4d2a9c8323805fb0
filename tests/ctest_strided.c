/* A plain C program on the strided groups: a C array double a[3][5]
 * printed where it lives (m_rmat_strided with strides 5, 1), a block of it
 * through its leading dimension, an int and a complex array likewise, each
 * compared line by line with the same values copied by columns and passed
 * with m_rmat, m_imat and m_zmat.  Exits 0 when every pair is equal. */
#include <stdio.h>
#include <string.h>

#include <tably/dtably.h>

static int failures = 0;

/* The lines a sink on unit 42 receives, all in one buffer. */
static char got[8192];
static size_t used = 0;

static void collect(void *user, const char *line, size_t n) {
  (void)user;
  if (used + n + 1 < sizeof got) {
    memcpy(got + used, line, n);
    used += n;
    got[used++] = '\n';
  }
  got[used] = '\0';
}

static void start(void) {
  used = 0;
  got[0] = '\0';
}

static void same(const char *what, const char *a, const char *b) {
  if (strcmp(a, b) != 0 || a[0] == '\0') {
    fprintf(stderr, "ctest_strided: %s differs:\n%s---\n%s", what, a, b);
    ++failures;
  }
}

int main(void) {
  static const double a[3][5] = {
      {1.5, -2, 3.25, 4, 5e3}, {6, 7, -8.5, 9, 10}, {11, 12, 13, -14.75, 15}};
  static const int m[3][5] = {{1, -2, 30, 4, 5}, {6, 7, -80, 9, 10}, {11, 12, 130, -14, 15}};
  static const double z[2][3][2] = {{{1, -1}, {2, 0.5}, {3, 0}}, {{-4, 4}, {5, 5.5}, {6, -6}}};
  double ac[15], blk[4], zc[12];
  int mc[15];
  char first[8192];
  dtably_ty e;
  int i, j;
  for (j = 0; j < 5; ++j)
    for (i = 0; i < 3; ++i) {
      ac[j * 3 + i] = a[i][j];
      mc[j * 3 + i] = m[i][j];
    }
  for (j = 0; j < 3; ++j)
    for (i = 0; i < 2; ++i) {
      zc[2 * (j * 2 + i)] = z[i][j][0];
      zc[2 * (j * 2 + i) + 1] = z[i][j][1];
    }
  /* rows 1 and 2, columns 2 and 3 of the copy by columns (leading dimension 3) */
  blk[0] = ac[7];
  blk[1] = ac[8];
  blk[2] = ac[10];
  blk[3] = ac[11];

  allocate_dtably_interface(1, 1);
  get_dtably_defaults(&e);
  e.munit = 42;
  e.line_len = 40;
  e.lstop = 9; /* a report does not end the program (with status 0) */
  if (dtably_attach_sink(42, collect, NULL) != 0) {
    fprintf(stderr, "ctest_strided: no sink\n");
    return 1;
  }

  start();
  dtably(&e, "a:$A", m_rmat_strided, 3, 5, 5, 1, &a[0][0], 0);
  strcpy(first, got);
  start();
  dtably(&e, "a:$A", m_rmat, 3, 5, ac, 0);
  same("a double[3][5] by its rows", first, got);

  start();
  dtably(&e, "$A$T", m_rmat_strided, 2, 2, 1, 3, ac + 7, 0);
  strcpy(first, got);
  start();
  dtably(&e, "$A$T", m_rmat, 2, 2, blk, 0);
  same("a block by its leading dimension", first, got);

  start();
  dtably(&e, "m:$M", m_imat_strided, 3, 5, 5, 1, &m[0][0], 0);
  strcpy(first, got);
  start();
  dtably(&e, "m:$M", m_imat, 3, 5, mc, 0);
  same("an int[3][5] by its rows", first, got);

  start();
  dtably(&e, "$L80$ZA", m_zmat_strided, 2, 3, 3, 1, &z[0][0][0], 0);
  strcpy(first, got);
  start();
  dtably(&e, "$L80$ZA", m_zmat, 2, 3, zc, 0);
  same("complex numbers by their rows", first, got);

  if (m_rmat_strided != 2031 || m_zmat_strided != 2032 || m_imat_strided != 2033) {
    fprintf(stderr, "ctest_strided: flags 2031 to 2033\n");
    ++failures;
  }
  dtably_attach_sink(42, NULL, NULL);
  deallocate_dtably_interface();
  return failures == 0 ? 0 : 1;
}
