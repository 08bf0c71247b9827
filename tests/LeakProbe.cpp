// A program that leaks one block on purpose: the sanitized run expects the leak check to
// report it, so that the runtime's options can never switch the leak check off unnoticed.
#include <cstdio>
#include <cstring>

int main()
{
    char *volatile leaked = new char[64];
    std::strcpy(leaked, "leaked on purpose");
    std::puts(leaked);
    leaked = nullptr;
    return 0;
}
