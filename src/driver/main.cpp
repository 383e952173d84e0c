/*
 * Prepares the process and standard output, then returns the run's status.
 */
#include "driver/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    prepareProcess();
    configureStandardOutput();
    return runTabelsmid(argc, argv);
}
