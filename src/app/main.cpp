/*
 * Passes the command line to sq::RunApp, whose result becomes the process exit code.
 */
#include "app/App.h"

int main(int argc, char** argv)
{
    return sq::RunApp(argc, argv);
}
