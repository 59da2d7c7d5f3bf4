/*
 * Passes the arguments after the program's name to RunGame and exits with its result.
 */
#include <string>
#include <vector>

#include "main/RunGame.h"

int main(int argc, char** argv) {
    return beadline::RunGame(std::vector<std::string>(argv + 1, argv + argc), beadline::GameIo{});
}
