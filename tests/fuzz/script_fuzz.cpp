// The scenario script parser: any text is parsed whole and refused line by line, never
// more.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/runner/script.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> errors;
    app::parseScript("fuzz.scn", fuzzsupport::asText(data, size), errors);
    return 0;
}
