/* Defines a macro on a later one, tests it in #if, and pastes tokens. */
#define FASEN (SG01 + 1)
#define SG01 1
#define SG01_1 1
#if FASEN * 2 > 3
#define SG02 2
#endif
#define CAT(a, b) a##b
