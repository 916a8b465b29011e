#include "app/runner/options.h"

namespace app {

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    (void)args;
    (void)error;
    return options;
}

std::string helpText() { return "usage: shooter [options]\n"; }

}  // namespace app
