/* tably: C interface.
 *
 * A C program allocates the interface once, initialises each of its records,
 * prints through dtably() and releases the interface at the end:
 *
 *   dtably_ty e;
 *   int v[2] = {7, 8};
 *   allocate_dtably_interface(1, 1);
 *   get_dtably_defaults(&e);
 *   dtably(&e, "v = $I and $I$N", m_idat, 2, v, 0);
 *   deallocate_dtably_interface();
 *
 * Plain C99; usable from C++ as well. */
#ifndef TABLY_DTABLY_H
#define TABLY_DTABLY_H

#include <stddef.h>
#include <stdint.h>

#include "tably/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The C options record.  The eleven fields ename .. dblev and max_items,
 * edge_items mirror the caller's part of the engine record; cinit, cthread
 * and cstruct bind the record to the interface.  get_dtably_defaults gives
 * max_items 0 (no summaries) and edge_items 3.  All integers are 32-bit
 * signed. */
typedef struct dtably_ty {
  char ename[32];   /* name of the caller, a C string (at most 32 characters) */
  int32_t fpprec;   /* default significant digits for reals */
  int32_t kdf;      /* digits used for reals now */
  int32_t line_len; /* line length */
  int32_t munit;    /* unit of ordinary output (6: standard output) */
  int32_t eunit;    /* unit of error messages (0: standard error) */
  int32_t maxerr;   /* seriousness of the worst non-stopping error so far */
  int32_t lstop;    /* messages with a stop level above this end the program */
  int32_t lprint;   /* messages with a print level up to this are not printed */
  int32_t errcnt;   /* error count */
  int32_t dblev;    /* debug level */
  int32_t cinit;    /* 1234565 once initialised by get_dtably_defaults */
  int32_t cthread;  /* thread number: 0 .. maxcthreads - 1 */
  int32_t cstruct;  /* record slot bound to this record; set by get_dtably_defaults */
  int32_t max_items;  /* vectors and matrices of more elements are summarised (0: never) */
  int32_t edge_items; /* elements (rows, columns) a summary shows at each end (below 1: 1) */
} dtably_ty;

/* Option flags of dtably().  Each group starts with its flag:
 *   m_rdat  n, const double *            reals
 *   m_rmat  m, n, const double *         m by n real matrix, stored by columns
 *   m_zdat  n, const double *            complex numbers (real part, imaginary part)
 *   m_zmat  m, n, const double *         m by n complex matrix, stored by columns
 *   m_idat  n, const int *               integers
 *   m_imat  m, n, const int *            m by n integer matrix, stored by columns
 *   m_ix    n, const int *               index values
 *   m_ptext const char *                 insert text (NUL-terminated)
 *   m_rmat_strided  m, n, row_stride, col_stride, const double *
 *   m_zmat_strided  m, n, row_stride, col_stride, const double *
 *   m_imat_strided  m, n, row_stride, col_stride, const int *
 *                                        an m by n matrix where it lives:
 *                                        element (i, j), counted from 0, at
 *                                        address[i * row_stride + j * col_stride]
 *                                        (ints, in elements: complex elements
 *                                        for m_zmat_strided; either may be
 *                                        negative; a col_stride of 0 means m).
 *                                        Stored by rows (double a[m][n]): n, 1;
 *                                        a block by its leading dimension ld: 1, ld
 * and the list always ends with 0.  A later group for the same array (m_rmat
 * and m_rmat_strided, say) replaces an earlier one. */
typedef enum TABLY_ENUMERATIONS {
  m_rdat = 2013,
  m_rmat = 2014,
  m_zdat = 2015,
  m_zmat = 2016,
  m_idat = 2017,
  m_imat = 2018,
  m_ix = 2019,
  m_ptext = 2020,
  m_rmat_strided = 2031,
  m_zmat_strided = 2032,
  m_imat_strided = 2033
} TABLY_ENUMERATIONS;

/* Creates maxcstructs record slots and maxcthreads thread buffers. */
TABLY_API void allocate_dtably_interface(int maxcstructs, int maxcthreads);
/* Gives a record its defaults and binds it to the next record slot. */
TABLY_API void get_dtably_defaults(dtably_ty *s);
/* Releases the record slots and thread buffers. */
TABLY_API void deallocate_dtably_interface(void);

/* Prints the text s with the engine; the option list ends with 0. */
TABLY_API void dtably(dtably_ty *e, const char *s, ...);

/* The bridge that dtably() calls: counts (or rows and columns) and addresses
 * of every kind of data, then the insert text and its length.  A count of 0
 * (rows of 0 for a matrix) means the array is absent. */
TABLY_API void calldtably(dtably_ty *e, const char *string, int slen,
                int nd, const double *d,
                int mda, int nda, const double *da,
                int nz, const double *z,
                int mza, int nza, const double *za,
                int ni, const int *i,
                int mia, int nia, const int *ia,
                int nx, const int *ix,
                const char *pt, int plen);

/* Checks a text without printing anything: returns the number of the first
 * input error that the text alone decides (0 when there is none), as
 * dtably() would report it.  *position receives the last text position
 * consumed when the error is found (1-based; the report's excerpt ends two
 * characters after it) and detail the report's detail line, NUL-terminated
 * and cut to detail_size - 1 characters.  position and detail may be NULL;
 * a NULL text is an empty one.  Errors that depend on the data, on the
 * record or on what was printed before are left to dtably(). */
TABLY_API int dtably_check_text(const char *text, int *position, char *detail, int detail_size);

/* Output files of a record.  task 0: errors to standard error; 1: the file
 * takes ordinary output; 2: the file takes error output; 3: both. */
TABLY_API void open_dtably_files(dtably_ty *s, int task, const char *file_name);
/* Closes the files opened for the record (never standard output or error). */
TABLY_API void close_dtably_files(dtably_ty *s);

/* The stop after a fatal message (or an input error under the default
 * thresholds).  When the message is complete, everything is written and
 * every unit flushed, the call's locks are released, and the stop handler is
 * called with the message's levels and error index (an input error: 4, 8, 0)
 * and the record's name without trailing blanks.  The default handler ends
 * the process with exit status 0, so atexit handlers run and may still call
 * dtably.  A handler that returns makes the call that stopped return; the
 * C record then holds the statistics of the errors before the stop, and its
 * engine state is as after $B.  One handler serves the process (set it
 * before the threads start).  Returns the previous handler set from C
 * (NULL for the default); NULL restores the default. */
typedef void (*dtably_stop_handler)(int stop_level, int print_level, int error_index,
                                    const char *name);
TABLY_API dtably_stop_handler dtably_set_stop_handler(dtably_stop_handler h);
/* A ready handler: like the default, but the process ends with status
 * EXIT_FAILURE, so that a script or a CI job sees that the run stopped:
 * dtably_set_stop_handler(dtably_exit_with_failure). */
TABLY_API void dtably_exit_with_failure(int stop_level, int print_level, int error_index,
                                        const char *name);

/* Hands every line written to `unit` (0 and 6 included) to sink, once,
 * whole, without its line end, in the order written, one line at a time.
 * The sink runs inside dtably(), which holds the locks of what the call
 * uses: dtably(), the set-up and file operations called from it return at
 * once, and so does anything that would change the sink's own unit
 * (dtably_unit_error answers).  A NULL sink detaches the unit.  Returns 0;
 * EINVAL for the most negative int, which is no unit; EMFILE when no unit
 * slot is free; EDEADLK from inside the unit's own sink. */
TABLY_API int dtably_attach_sink(int unit, void (*sink)(void *user, const char *line, size_t n),
                                 void *user);

/* The error code (errno) of the unit's first failed write or flush since it
 * was opened or attached; 0 when there was none. */
TABLY_API int dtably_unit_error(int unit);

#ifdef __cplusplus
}
#endif

#endif /* TABLY_DTABLY_H */
