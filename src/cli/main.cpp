/*
 * Entry point of zuvekctl: hands the arguments to runCli and exits with the status it returns.
 */
#include "cli.h"

int main(int argc, char **argv)
{
    return zuvek::cli::runCli(argc, argv);
}
