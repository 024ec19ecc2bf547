// quorvel-level: the level authors' tool. See cli.h.
#include "quorvel-level/cli.h"

int main(int argc, char** argv) {
    return RunLevelTool(argc, argv);
}
