/* cttably: demonstration of the tably library through its C interface.

   Prints a fixed series of examples on standard output: line lengths, a
   non-stopping error message, integer and real fields, vectors, matrices,
   tabs, hand-made tables, sparse columns, complex numbers, bit strings, the
   messages of a sample routine, and last a stopping error message that ends
   the program with exit status 0. */
#include <stdio.h>
#include <string.h>

#include <tably/dtably.h>

#include "dsample.h"

/* Copy a list of values into an array: SETI(a, 1, 2, 3). */
#define SETI(a, ...) memcpy((a), (const int[]){__VA_ARGS__}, sizeof((const int[]){__VA_ARGS__}))
/* The values are listed twice, once to copy and once only for sizeof. The literal's type turns
   whole numbers into doubles. Elements past the list keep their old contents, and the array must
   have room for all that are listed. */
#define SETR(a, ...) \
  memcpy((a), (const double[]){__VA_ARGS__}, sizeof((const double[]){__VA_ARGS__}))

/* The texts of the kova tables. */
static const char *kova1 = "$N$D4T=$R  H=$R, NS=$I NSE=$I$D3 E=$R ND=$I KQ=$W$B";
static const char *kova2 =
    "KSTEP=$I$D9 T=$R $D6H=$R LSC=$I EIMIN=$D3$R EAVE=$R KSC=$I SIGMA($I) RQ=$D6$R$B";
static const char *kova3 =
    "$H|5RI|3RKQ|3RLI|8CE|8CEI|8CEPS|CF|44CHigh Order Predicted Differences|9C Rnoise|10CStiff|"
    "13CBeta|";
/* One row takes 1 + 2 = 3 integers and 3 + 1 + 4 + 1 + 1 + 1 = 11 reals. The four 11-wide fields
   fill the 44-wide heading of kova3, so widths must change in both texts together. */
static const char *kova4 = "$FI5$2FI3$3FE8.1$FD$4FE11.3$FE9.1$FE10.2$FE13.5";
static const char *kova5 =
    "$H|5RI|3RKQ|3RLI|8CE|8CEI|8CEPS|CF$Y|11CD$I$y|9C Rnoise|10CStiff|13CBeta|";
/* Same row as kova4, except that the number of 11-wide fields comes from ix at run time instead of
   the fixed 4. */
static const char *kova6 = "$FI5$2FI3$3FE8.1$FD$Y$FE11.3$y$FE9.1$FE10.2$FE13.5";

int main(void) {
  dtably_ty e;
  dsample_ty s;

  int idat[16], idat1[6], idat2[16], idat3[7], idat4[6], idat5[4];
  double rdat[5], rdat1[6], rdat2[5], rdat3[15], rdat4[3], rdat5[6];
  double rdat6[11], rdat7[11], rdat8[11], rdat9[11], rdat10[11], rdat11[11];
  double rdat12[5], rdat13[4];
  /* The bridge reads a matrix by columns, so the first C index is the engine's column and the
     second its row. */
  int imat[15][5]; /* the engine sees 5 rows by 15 columns */
  double rmat[15][5];
  double zdat[20][2];    /* complex numbers: real part, imaginary part */
  double zmat[10][5][2]; /* the engine sees 5 rows by 10 columns */
  int ix[1];
  int bitvec[8] = {10922, 1431655765, 6553, 1288490188, 9320, 1450744508, 7645, 1861152494};
  /* Exactly enough for "%3d %7.2f" with the values used below: 3 + 1 + 7 = 11 characters and the
     closing NUL. */
  char tmp_out[12];
  double c0;
  int i, j, k;

  /* M.1 to M.3 */
  allocate_dtably_interface(2, 1);
  /* Comes after the allocation because the bridge refuses any dtably call made while the slots and
     thread buffers do not exist. */
  get_dtably_defaults(&e);
  dtably(&e,
         "$L75If you don't make a call to get_$Ptably_defaults, before the first call to $Ptably "
         "you will get an error message telling you that a call to get_$Ptably_defaults was made "
         "within ctably, and settings in struct $Ptably_ty may be overwritten.",
         m_ptext, "d", 0);

  /* M.4, M.5: the sample routine's record shares e's slot. */
  strcpy(e.ename, "cttably");
  if (e.fpprec > 32) e.fpprec = 32;
  /* Public fields are copied from the record into its slot at the start of each call, so a plain
     assignment takes effect with the next dtably call. */
  e.line_len = 75;
  /* The copy carries the slot and thread numbers along, but name, thresholds and error counts are
     separate from here on: a call updates only the record it was given. */
  s.se = e;

  /* M.6: calls 2 to 55 */
  dtably(&e,
         "$NDefault line lengths have been changed from 128 to 75.This change makes it easier "
         "to show some of the features of $Ptably that would not be illustrated as nicely with "
         "the longer line lengths. Below is an example of a non-stopping error in the "
         "integration program kova.",
         m_ptext, "d", 0);

  /* With "$E" the first integer is the error index, not data. So 2 is the index and the text
     prints KSTEP=1, equation 1, tolerance 1 and F(6) twice. */
  SETI(idat, 2, 1, 1, 1, 6, 6);
  SETR(rdat, 0.0, 2.328306436538696e-10, 44408.92097466651, 1e-20, 1.421085471189328e-14);
  /* In "$E25" 2 is the stop level and 5 the print level. A message ends the program only when its
     stop level is above lstop. */
  dtably(&e,
         "$E25At: TN=$R, KSTEP=$I, with H=$R, Error tolerances are too small.  (Estimated "
         "Error) / (Requested Error) for equation $I is $R.  Tolerance $I for F($I) = $R.  "
         "Replacing F($I) with $R.",
         m_idat, 6, idat, m_rdat, 5, rdat, 0);

  /* A negative zero made at run time. */
  SETI(idat1, 0, 0, 17, -17, 8922, -8922);
  /* 17 + -17 gives integer 0, hence +0.0. The minus sign has to be applied to the double, as an
     integer zero has no sign to keep. */
  c0 = (double)(idat1[2] + idat1[3]);
  SETR(rdat1, 0.0, -c0, 17.123456789, -0.17123456789, 4123456.789, 0.0003123456789);

  dtably(&e,
         "$NYou might get the next line, using an i0 format, but there is no similar format for "
         "the following line of reals with 8 sig. digits.  The next output is for the same data "
         "when 4 digits after the decimal are requested.$N$Nidat(1:6) is: i1=$I i2=$I i3=$I "
         "i4=$I i5=$I i6=$I$N$D8rdat(1:6) is: r1=$R r2=$R r3=$R r4=$R r5=$R r6=$R$B",
         m_idat, 6, idat1, m_rdat, 6, rdat1, 0);
  /* A negative count after $D asks for digits after the decimal point, where the $D8 above asks
     for significant digits. */
  dtably(&e, "$D-4rdat(1:6) is: r1=$R r2=$R r3=$R r4=$R r5=$R r6=$R$B", m_rdat, 6, rdat1, 0);
  dtably(&e, "rdat(1:6) is: r1=$FF8.4 r2=$G r3=$G, r4=$G r5=$G r6=$G", m_rdat, 6, rdat1, 0);

  /* idat1[1] is 0 and rdat1[1] the negative zero, so printf may show a "-" that the tably output
     above does not. */
  snprintf(tmp_out, sizeof tmp_out, "%3d %7.2f", idat1[1], rdat1[1]);
  dtably(&e,
         "$NTo show how C handles cases with (a possibly) negative 0, here are$Nresults for the "
         "same idat(2) and rdat(2) with a C printf statement$N$P$Ntably avoids printing the "
         "\"-\", C may not.",
         m_ptext, tmp_out, 0);
  dtably(&e, "$N$D8rdat as a vector with a starting index of -3:$V$O-3$B", m_idat, 1, idat1, m_rdat,
         6, rdat1, 0);

  /* Values just beside a rounding step: to four figures 9.9996 becomes 10.00 and needs another
     digit before the point, while 9.99949999 stays at 9.999. */
  SETR(rdat2, 9.994, 9.9996, 0.99994999, 0.999999999999999, 9.99949999);
  dtably(&e,
         "$NNext we check the close calls on the rounding.  In order to protect against a close "
         "call giving a bad format we sometimes get more digits and/or a wider field that would "
         "be absolutely necessary.  We are asking for 4 significant figures.  Imagine what you "
         "would want to see for the numbers: 9.994, 9.9996, .99994999, .999999999999999, "
         "9.99949999$N$N$D4rdat(1:5) is:  r1=$R r2=$R r3=$R r4=$R r5=$R",
         m_rdat, 5, rdat2, 0);

  SETI(idat2, 0, 0, 17, -17, 8922, -8922, 7, 123, 5, -12, 16, -26, 13, 267, 48, 9);
  /* One text can draw on several groups: $W takes its elements from idat and $V from rdat. */
  dtably(&e, "$N$D4An idat as a vector:$WThen last rdat:$V$B", m_idat, 16, idat2, m_rdat, 5, rdat2,
         0);
  dtably(&e, "Same with no offset:$W", m_idat, 16, idat2, 0);
  dtably(&e, "Same with offset:$W$O10", m_idat, 16, idat2, 0);
  dtably(&e,
         "$NThe last vectors could be printed like this as well:$N$D4An idat as a vector:$N$WThen "
         "last rdat:$N$V$B",
         m_idat, 16, idat2, m_rdat, 5, rdat2, 0);

  /* The matrices: value k (1 to 75, in storage order) is k / 2^(k mod 4) - 12.9375; the
     integers are rounded to nearest with halves away from zero. */
  for (i = 0; i < 15; i++) {
    for (j = 0; j < 5; j++) {
      double v;
      /* Counts from 1 down each engine column: i=0, j=0 gives 1, and i=14, j=4 gives 75. */
      k = 5 * i + j + 1;
      /* The divisor is 1, 2, 4 or 8, so the results are exact in binary. For k=1: 1/2 - 12.9375 =
         -12.4375; for k=72: 72/1 - 12.9375 = 59.0625. */
      v = (double)k / (double)(1 << (k % 4)) - 12.9375;
      rmat[i][j] = v;
      /* The cast cuts toward zero, so the half must be added away from zero: -3.5625 - 0.5 =
         -4.0625 gives -4, where adding 0.5 would give -3. */
      imat[i][j] = v >= 0.0 ? (int)(v + 0.5) : (int)(v - 0.5);
    }
  }
  dtably(&e, "$Nimat:$M", m_imat, 5, 15, imat, 0);
  dtably(&e, "$NThis would be more compact with shorter column labels.  Thus:$N$Nimat:$M$O<1C$O$O",
         m_imat, 5, 15, imat, 0);
  dtably(&e, "$NOriginal, but for the transposed matrix:$M$T", m_imat, 5, 15, imat, 0);
  /* Storage by columns lets the count 4 select the first four columns without a copy. The first
     label list holds four column names of 5 characters, the second five row names of 8; the
     padding blanks keep each name at its width. */
  dtably(&e,
         "$NHow about just some of this data with fancier labels?$N$Nimat:$M$O 5Earth  Air "
         "FireWater$O 8HydrogenCopper  Iron    Gold    Lead    $O",
         m_imat, 5, 4, imat, 0);
  dtably(&e, "$N$D6Transpose real matrix printing (6 significant digits).$Nrmat^T:$A$T$B", m_rmat,
         5, 15, rmat, 0);
  dtably(&e, "$N$D6Just default real matrix printing (6 significant digits).$Nrmat:$A$B", m_rmat, 5,
         15, rmat, 0);
  dtably(&e, "$N$D6Same, but testing strange labels and indexes.$Nrmat:$A$O-2|11<>$O-3<2R:$O$B",
         m_rmat, 5, 15, rmat, 0);

  /* Row 2 of the real matrix as the engine sees it. */
  for (j = 0; j < 15; j++) rdat3[j] = rmat[j][1];
  /* The printed row number counts from 1, so index 1 in the loop above is row 2. */
  ix[0] = 2;
  dtably(&e, "$N$D6Row $X of rmat:$V$B", m_rdat, 15, rdat3, m_ix, 1, ix, 0);

  /* A snapshot taken before the call that prints it; errcnt is current because the bridge copies
     the public fields back after each call. */
  idat3[0] = e.fpprec;
  idat3[1] = e.line_len;
  idat3[2] = e.maxerr;
  idat3[3] = e.lstop;
  idat3[4] = e.lprint;
  idat3[5] = e.errcnt;
  idat3[6] = e.dblev;
  dtably(&e,
         "$NUsing tabs to display portable public integers in tably_ty:$14T$Nfpprec=$I$Tline_len=$I"
         "$Tmaxerr=$I$Tlstop=$I$Tlprint=$I$Terrcnt=$I$Tdblev=$I",
         m_idat, 7, idat3, 0);

  /* Tables in the style of the kova integration program. */
  dtably(&e,
         "$NData entered by hand to show what output from the 'KOVA' integration program would "
         "look like.  Even though this output was designed for 128 character lines, it can still "
         "be understandable with shorter lines.",
         0);
  SETI(idat4, 13, 0, 15, 6, 7, 7);
  SETR(rdat4, 0.06636, 0.02789, 0.0);
  dtably(&e, kova1, m_idat, 6, idat4, m_rdat, 3, rdat4, 0);
  SETI(idat5, 13, 2, 1, 8);
  SETR(rdat5, 0.0663568416, 0.027894, 0.159, 0.0271, 79.1, 1.425);
  dtably(&e, kova2, m_idat, 4, idat5, m_rdat, 6, rdat5, 0);
  /* The heading opens a table that stays open in e's slot over the row calls that follow, until
     the "$B" call closes it. */
  dtably(&e, kova3, 0);
  /* idat is reused for each row; only its first three elements are replaced, and the count 3 keeps
     the older ones out of the call. */
  SETI(idat, 1, 6, 1);
  SETR(rdat6, 0.0071, 1.0, 1e-09, 0.99332068, 2.392e-06, -2.223e-08, -8.231e-09, -3.193e-09,
       1.1e-08, 0.0, 4.36246);
  dtably(&e, kova4, m_idat, 3, idat, m_rdat, 11, rdat6, 0);
  SETI(idat, 2, 7, 1);
  SETR(rdat7, 0.00028, 0.0081, 1e-09, -0.093828367, -1.307e-07, 1.103e-09, 2.654e-10, 2.654e-10,
       4.4e-09, 0.0, 6.09012);
  dtably(&e, kova4, m_idat, 3, idat, m_rdat, 11, rdat7, 0);
  SETI(idat, 3, 7, 1);
  SETR(rdat8, 0.00024, 0.0069, 1e-09, -0.047748202, -9.342e-08, 8.125e-10, 2.265e-10, 2.265e-10,
       7.3e-09, 0.0, 6.09012);
  dtably(&e, kova4, m_idat, 3, idat, m_rdat, 11, rdat8, 0);
  dtably(&e, "$B", 0);

  SETI(idat4, 14, 0, 16, 7, 7, 7);
  SETR(rdat4, 0.09425, 0.03138, 0.0);
  dtably(&e, kova1, m_idat, 6, idat4, m_rdat, 3, rdat4, 0);
  SETI(idat5, 14, 2, 1, 8);
  SETR(rdat5, 0.0942508693, 0.0313808, 0.0657, 0.0948, 32.9, 1.425);
  dtably(&e, kova2, m_idat, 4, idat5, m_rdat, 6, rdat5, 0);
  /* A doubled dollar prints a single one, so the text shows the action names instead of starting
     them. */
  dtably(&e, "The following is just to illustrate $$Y...$$y actions.", 0);
  /* The repeat count for $Y...$y: kova5 makes four headings, D6 to D9, from the four integers, and
     each kova6 row prints four 11-wide fields to match. */
  ix[0] = 4;
  SETI(idat, 6, 7, 8, 9);
  dtably(&e, kova5, m_ix, 1, ix, m_idat, 4, idat, 0);
  SETI(idat, 1, 7, 0);
  SETR(rdat9, 0.0051, 0.073, 1e-09, 0.98817022, -8.535e-08, -2.466e-08, 4.624e-09, 4.624e-09,
       9.3e-09, 0.0, 3.5572);
  /* Groups are recognised by their m_ tags, so ix may follow the data here and precede it in the
     heading call. */
  dtably(&e, kova6, m_idat, 3, idat, m_rdat, 11, rdat9, m_ix, 1, ix, 0);
  SETI(idat, 2, 7, 0);
  SETR(rdat10, 0.0026, 0.037, 1e-09, -0.12463414, -3.498e-07, 6.896e-09, 2.973e-09, 1.733e-09,
       3e-08, 0.0, 3.5572);
  dtably(&e, kova6, m_idat, 3, idat, m_rdat, 11, rdat10, m_ix, 1, ix, 0);
  SETI(idat, 3, 7, 0);
  SETR(rdat11, 0.0015, 0.021, 1e-09, -0.063317119, -2.503e-07, 4.775e-09, 1.885e-09, 8.272e-10,
       3.4e-08, 0.0, 3.5572);
  dtably(&e, kova6, m_idat, 3, idat, m_rdat, 11, rdat11, m_ix, 1, ix, 0);
  dtably(&e, "$B", 0);

  SETR(rdat12, 0.123, 0.124, 0.125, 0.126, 0.127);
  dtably(&e, "$NTesting subtle issues with 'F' format.$Ntest1: $D4$V", m_rdat, 5, rdat12, 0);
  rdat12[0] = 0.0942408;
  dtably(&e, "test2: t=$D4$R", m_rdat, 1, rdat12, 0);

  /* Column 7 of a sparse matrix. */
  SETI(idat, 3, 9, 23, 40);
  /* Paired by position with the row numbers in idat: row 3 holds 7.46, row 9 holds 0.946, row 23
     holds 1.78 and row 40 holds -9.4. */
  SETR(rdat13, 7.46, 0.946, 1.78, -9.4);
  ix[0] = 7;
  dtably(&e, "Test printing column 7 of a sparse matrix.$NCol $X:$S", m_idat, 4, idat, m_rdat, 4,
         rdat13, m_ix, 1, ix, 0);
  dtably(&e,
         "$L50Best to put $$N before what you want at start of a line, Strange things happen "
         "with long preamble+short line. Col $X:$S$B",
         m_idat, 4, idat, m_rdat, 4, rdat13, m_ix, 1, ix, 0);

  /* Complex numbers. */
  for (k = 0; k < 20; k++) {
    zdat[k][0] = 1.0 - k / 16.0;
    zdat[k][1] = k / 16.0;
  }
  for (j = 0; j < 10; j++) {
    for (i = 0; i < 5; i++) {
      /* Counts from 0, unlike the real matrix: the last element has k=49 and is (-2.0625, 3.0625). */
      k = 5 * j + i;
      zmat[j][i][0] = 1.0 - k / 16.0;
      zmat[j][i][1] = k / 16.0;
    }
  }
  dtably(&e, "$N$D5Complex data: zdat(1)=$ZR, zdat(2)=$ZR", m_zdat, 2, zdat, 0);
  dtably(&e, "$N$D5Complex vector zdat:$N$ZV", m_zdat, 20, zdat, 0);
  dtably(&e, "$N$D5Complex matrix zmat:$N$ZA", m_zmat, 5, 10, zmat, 0);
  /* Eight doubles overwrite the first four complex numbers: three times (1e12, -7.3), then (7.36,
     0). The count 4 below leaves out the older rest. */
  SETR(zdat, 1e12, -7.3, 1e12, -7.3, 1e12, -7.3, 7.36, 0.0);
  dtably(&e,
         "$NA user formatted complex number with same format for real and imaginary parts, then "
         "one with both formats specified, then two numbers printed with a default of 4 "
         "significant digits.  z1=$ZFE10.3 z2=$ZFE9.3,E10.3 $D4z3=$ZR z4=$ZR",
         m_zdat, 4, zdat, 0);

  /* Partial texts and insert texts. */
  dtably(&e, "$NJust printing part of text.$K2  And some more.$K4  But not all of it!", 0);
  dtably(&e, "$NA repeated message, with name=$P so we can change names.", m_ptext, "\"this name\"",
         0);

  /* Bit strings. */
  ix[0] = 45;
  /* ix gives 45 bits per string, more than one int holds, so the eight integers serve the four
     fields two at a time. */
  dtably(&e, "$NAn example of binary output: nodec=$QBI$H noinc=$QBI$H nodecx=$QBI$H noincx=$QBI$H",
         m_idat, 8, bitvec, m_ix, 1, ix, 0);
  /* The negative count keeps the length of 45 bits and asks for output without leading zeros. */
  ix[0] = -45;
  dtably(&e,
         "$NThe same no leading 0's and hex output:  nodec=$QZI$H noinc=$QZI$H nodecx=$QZI$H "
         "noincx=$QZI$H",
         m_idat, 8, bitvec, m_ix, 1, ix, 0);
  dtably(&e,
         "$NThe same no leading 0's and octal output:  nodec=$QOI$H noinc=$QOI$H nodecx=$QOI$H "
         "noincx=$QOI$H",
         m_idat, 8, bitvec, m_ix, 1, ix, 0);
  ix[0] = 45;
  dtably(&e, "$NPrinting a bit string vector$Nbitvec:$QBV", m_idat, 8, bitvec, m_ix, 1, ix, 0);
  dtably(&e,
         "$L50Lining up output with vectors longer than the line length is tricky.$Nbitvec:$QBV",
         m_idat, 8, bitvec, m_ix, 1, ix, 0);
  dtably(&e, "$L40Etc. bitvec:$QBV$B", m_idat, 8, bitvec, m_ix, 1, ix, 0);
  dtably(&e, "Etc., without ix (number of bits <= 31) and longer line.$Nbitvec:$QBV", m_idat, 8,
         bitvec, 0);

  /* M.7: the sample routine's two-part message. */
  s.what = setup_sample;
  /* Sets the name in s.se only, and must run before the messages so that they are reported as
     dsample's. */
  dsample(&s);
  s.what = partial_message;
  /* The text ends with $C, which leaves the message open in the slot that e shares. No call
     through e should come before the finishing part. */
  dsample(&s);
  s.what = finish_message;
  dsample(&s);

  /* M.8 */
  idat[0] = s.se.errcnt;
  /* Read from s.se because the counts of dsample's messages were copied back there and not into e. */
  idat[1] = s.se.maxerr;
  dtably(&e, "Finished first error message for $Psample,  count=$I maxerr=$I", m_idat, 2, idat,
         m_ptext, "d", 0);

  /* M.9: a fatal message made non-fatal by raising the stop threshold. */
  s.what = 17;
  /* The request 17 falls to dsample's default case, "$E56". Its stop level 5 is not above 5, so
     the message prints and control returns. */
  s.se.lstop = 5;
  dsample(&s);

  /* M.10: this message ends the program. */
  idat[0] = 999;
  /* e kept its own lstop, since only s.se was changed, so stop level 8 takes effect here. 999 is
     the error index and is not a field of the text. */
  dtably(&e, "$E88This error message illustates how an error message ends things,cttably is done.",
         m_idat, 1, idat, 0);

  /* M.11: never reached. */
  puts("Done processing");
  return 0;
}
