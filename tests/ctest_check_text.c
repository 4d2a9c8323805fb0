/* A plain C program that checks its texts before printing them with
 * dtably(): the error number, the position and the detail line of a bad
 * text, nothing for a good one.  Exits 0 when every answer is right. */
#include <stdio.h>
#include <string.h>

#include <tably/dtably.h>

static int failures = 0;

static void check(int ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "ctest_check_text: %s\n", what);
    ++failures;
  }
}

int main(void) {
  char detail[128];
  int position = -1;
  char buffer[64];

  check(dtably_check_text("Value $q", &position, detail, (int)sizeof detail) == 11,
        "Value $q is input error 11");
  check(position == 8, "found at position 8");
  check(strcmp(detail, "Following a $, must be A-Z, y, 0-9 or a $.  You have a q.") == 0,
        "its detail line");

  /* A text built at run time, as C programs build theirs. */
  sprintf(buffer, "x=$R y=$%c", 'Z');
  check(dtably_check_text(buffer, &position, detail, (int)sizeof detail) == 4,
        "a text ending in $Z is cut off");
  check(position == 9, "at its last character");

  check(dtably_check_text("v = $I and $I$N", &position, detail, (int)sizeof detail) == 0,
        "a good text");
  check(position == 0 && detail[0] == '\0', "a good text has no position and no detail");
  return failures == 0 ? 0 : 1;
}
