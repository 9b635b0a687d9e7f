// halvora-reader: the process the program decodes every outside picture in (image/ReaderDoor.h).
// Started by the program only; its one argument is the program's process id.

#include "image/ReaderService.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    return ServeRead(std::atoi(argv[1]));
}
