// vdnhost: the reference host of the object database. See --help, and VDNHost for what it does.

#include "HostOptions.h"
#include "VDNHost.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    const std::string program = "vdnhost";
    try {
        const vdnhost::HostOptions options =
            vdnhost::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::cout << vdnhost::usageText(program);
            return 0;
        }
        // The terminal test is made on the descriptor, because a stream cannot tell whether it is
        // one.
        vdnhost::VDNHost host(options, std::cin, std::cout, std::cerr, isatty(STDIN_FILENO) != 0);
        host.readStandardInputFrom("/dev/stdin");
        // Has to be set before run(), which takes the library down before it returns.
        if (!options.freeAtExit)
            host.leaveLibraryToExit();
        return host.run();
    } catch (const vdnhost::UsageError& error) {
        // When run() throws, the host is destroyed by unwinding first, so its takedown is over
        // before this message appears.
        std::cerr << program << ": " << error.what() << '\n';
        return 2;
    }
}
