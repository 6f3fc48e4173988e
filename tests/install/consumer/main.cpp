/*
 * Prints the core library's version string and exits with 0.
 */
#include "QORVDNCore/VDNCoreVersion.h"

#include <cstdio>

int main()
{
    std::printf("libQORVDNCore %s\n", qor::vdnCoreVersion());
    return 0;
}
