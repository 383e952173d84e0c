/* kruispunt 12 */
#define SG01      1
#define SG02      2
#define SG002     3   /* SG02 again */
#define SG03      2   /* index of SG02 */
#define SG01_1    1
#define SG01_01   2
#define SG09_1    3
# define SG05     5
#define SG03_ 7
#define SG3       4
