// zintar: the game and its tools. `zintar --help` lists the commands.
#include "app/Command.h"

int main(int argc, char** argv) {
    return zt::app::runCommandLine(argc, argv);
}
