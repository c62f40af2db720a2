/*
 * Seeds the random draws from the clock, then runs the console.
 */
#include <ctime>
#include <iostream>

#include "tiletor/console/console.h"
#include "tiletor/console/random.h"

int main()
{
    SeedRandom(uint32_t(time(nullptr)));
    Console console(std::cin);
    return console.Run();
}
