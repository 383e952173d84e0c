/* kruisdef.h */
#define SG01 1
/* SG01_1 has value 1, the same value as SG01. */
#define SG01_1 1
#define SG02 2
