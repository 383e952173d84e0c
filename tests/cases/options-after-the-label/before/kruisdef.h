/* k */
#define SG01 1
#define SG01_1 2
/* SG3 has one digit where the others have two. */
#define SG3 9
#define SG02_1 300
