/* tably: C interface.  Completed by the C binding. */
#ifndef TABLY_DTABLY_H
#define TABLY_DTABLY_H
#endif
