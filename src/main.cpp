// Starts the program; all of the start is in ProgramStart, which the
// start-up benchmark runs as well.
#include "start/ProgramStart.h"

int main(int argc, char *argv[])
{
    return ProgramStart::run(argc, argv);
}
