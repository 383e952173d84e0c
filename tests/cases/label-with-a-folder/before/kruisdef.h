/* kruispunt 7 */
#define SG01 1
/* In the shown conv.c this is detector index 2, group 1, detector 1. */
#define SG01_1 2
#define SG02 3
