/* k */
#define SG01 1
/* SG02 takes the value 1 that SG01 already has. */
#define SG02 1
#if 0
/* Inside #if 0, so a preprocessor never keeps this define. */
#define SG03 3
#endif
