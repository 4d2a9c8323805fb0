/* dsample: a sample library routine that reports its errors through dtably
   in its own name. */
#ifndef DSAMPLE_H
#define DSAMPLE_H

#include <tably/dtably.h>

/* Values of dsample_ty.what. */
enum sample_enums { setup_sample = 0, partial_message = 1, finish_message = 2 };

typedef struct {
  dtably_ty se; /* the routine's own dtably record */
  int what;     /* what dsample does on its next call */
} dsample_ty;

void dsample(dsample_ty *s);

#endif
