/*
 * Parses the arguments, answers errors, --help and --version itself, and otherwise returns
 * RunGame's exit status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "engine/core/Application.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseCommandLine(args);
    // Tested first, so an error wins over --help and --version and exits with 2.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "ashfallow: %s\n%s", parsed.error.c_str(), app::Usage().c_str());
        return 2;
    }
    // Help and version return before RunGame sets up paths or the log.
    if (parsed.options.help) {
        std::printf("%s", app::Usage().c_str());
        return 0;
    }
    if (parsed.options.version) {
        std::printf("ashfallow %s\n", ash::Application::version().c_str());
        return 0;
    }
    return app::RunGame(parsed.options);
}
