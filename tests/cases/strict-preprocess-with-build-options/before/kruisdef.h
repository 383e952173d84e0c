/* kruispunt 12 met opties */
#define SG01 1
#define SG02 2
#define SG01_1 1
#ifdef PRIO
/* The shown conv.c holds these two, so PRIO was defined. */
#define SG01_2 2
#define SG02_1 3
#else
#define SG02_1 2
#endif
#if VERSIE == 2
#define SG03 (3)
#endif
