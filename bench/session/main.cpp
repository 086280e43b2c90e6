// The program qelcpbench: the registered benchmark sources have registered their tests before
// main runs; the session does the rest.
#include "session/tb_session.h"

int main(int argc, char** argv)
{
    return tbMain(argc, argv);
}
