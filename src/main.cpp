/*
 * Passes the arguments and casement::run to start_runtime and returns its result.
 */
#include "shell/run.h"

int main(int argc, char** argv)
{
    return casement::start_runtime(argc, argv, &casement::run);
}
