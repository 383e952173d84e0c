/* k */
#define SG01 1
#define SG01_1 1
#define SG02 (2 + 0)
#define SG03 1000
#define SGMAX 8
#undef SGMAX
/* The hexadecimal 0x4 appears as index 4 in the shown conv.c. */
#define SG04 0x4
