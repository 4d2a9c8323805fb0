/* A C program that embeds the library: its own stop handler, a line sink
 * on unit 6 and the error code of a unit on a full disk.  Exits with 0
 * when everything behaves as documented, 1 with a note otherwise. */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <tably/dtably.h>

/* Two callbacks record what the library hands them in static variables, and main compares these
   after each print. The counters are never reset, so the order of the steps matters: the seventh
   line expected later includes the six of the stopping message. */
static char lines[16][160];
static int nlines = 0;
static int failures = 0;

static void sink(void *user, const char *line, size_t n) {
  (void)user;
  if (nlines < 16 && n < sizeof lines[0]) {
    memcpy(lines[nlines], line, n);
    lines[nlines][n] = '\0';
  }
  /* Lines too long or too many to store are still counted, so a surplus shows in the total. */
  ++nlines;
}

static int stops = 0;
static int levels[3];
static char name[40];

static void on_stop(int stop_level, int print_level, int error_index, const char *who) {
  ++stops;
  levels[0] = stop_level;
  levels[1] = print_level;
  levels[2] = error_index;
  /* At most 39 characters are copied into the zeroed static array, so its last byte still
     terminates the name. */
  strncpy(name, who, sizeof name - 1);
}

static void check(int ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "ctest_embedding: %s\n", what);
    ++failures;
  }
}

int main(void) {
  dtably_ty e, full;
  int idat[2] = {42, 7};
  allocate_dtably_interface(2, 1);
  get_dtably_defaults(&e);
  strcpy(e.ename, "csolver");

  check(dtably_attach_sink(6, sink, NULL) == 0, "the sink is attached");
  check(dtably_set_stop_handler(on_stop) == NULL, "the default handler was in place");

  /* The digits give stop level 5 and print level 6; the first integer, 42, is taken as the error
     index, which leaves 7 for $I. */
  dtably(&e, "$E56Diverged after $I steps.", m_idat, 2, idat, 0);
  check(stops == 1, "the handler is called once");
  check(levels[0] == 5 && levels[1] == 6 && levels[2] == 42,
        "the handler gets the levels and index");
  check(strcmp(name, "csolver") == 0, "the handler gets the name");
  check(nlines == 6, "the stopping message is six lines");
  /* Index 3 follows a blank line, a rule and the heading. */
  check(strcmp(lines[3], "Diverged after 7 steps.") == 0, "the body reaches the sink");

  dtably(&e, "The program goes on.$N", 0);
  check(nlines == 7 && strcmp(lines[6], "The program goes on.") == 0, "the next call prints");

  get_dtably_defaults(&full);
  open_dtably_files(&full, 1, "/dev/full");
  dtably(&full, "A line for the full disk.", 0);
  check(dtably_unit_error(full.munit) == ENOSPC, "the full disk is seen");

  check(dtably_set_stop_handler(NULL) == on_stop, "the previous handler is returned");
  check(dtably_attach_sink(6, NULL, NULL) == 0, "the sink is detached");
  deallocate_dtably_interface();
  return failures == 0 ? 0 : 1;
}
