/* tably: the mark of the library's interface.
 *
 * Every function declared in tably.hpp and dtably.h carries TABLY_API.  The
 * library is built with hidden visibility, so a shared libtably exports what
 * carries the mark and nothing of the engine's internals.  Plain C. */
#ifndef TABLY_EXPORT_H
#define TABLY_EXPORT_H

#if defined(__GNUC__) || defined(__clang__)
#define TABLY_API __attribute__((visibility("default")))
#else
#define TABLY_API
#endif

#endif /* TABLY_EXPORT_H */
