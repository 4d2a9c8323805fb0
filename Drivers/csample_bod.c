/* Body of the sample routine dsample: sets itself up, prints an error message
   in two parts, and reports a fatal error for any other request. */
#include <string.h>

#include "dsample.h"

void dsample(dsample_ty *s) {
  double pi = 3.141592653589793;
  int ivals[2];

  switch (s->what) {
    case setup_sample:
      strcpy(s->se.ename, "dsample");
      break;
    case partial_message:
      ivals[0] = 1;
      ivals[1] = s->what;
      dtably(&s->se, "$E34Start of error message from $Psample what=$I.$NI want some $R!$C",
             m_idat, 2, ivals, m_rdat, 1, &pi, m_ptext, "d", 0);
      break;
    case finish_message:
      ivals[0] = s->what;
      dtably(&s->se, "Finish with what=$I.", m_idat, 1, ivals, 0);
      break;
    default:
      ivals[0] = 99;
      ivals[1] = s->what;
      dtably(&s->se, "$E56Fatal error called dsample with what = $I.", m_idat, 2, ivals, 0);
      break;
  }
}
