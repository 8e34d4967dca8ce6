// velkris-engine: the game's rules engine from the command line.
#include "command.h"

int main(int argc, char** argv) { return EngineMain(argc, argv); }
