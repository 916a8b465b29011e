// The content readers: one input is read as the scene index, as a scene (built asleep,
// then dropped), as an object template and as the audio clip table, all in a content
// folder whose templates are the shipped ones.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/audio/audio.h"
#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const std::filesystem::path& contentFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path made = fuzzsupport::scratchFolder() / "content";
        std::filesystem::create_directories(made / "scenes");
        std::filesystem::create_directories(made / "assets");
        std::filesystem::copy(std::filesystem::path(SHOOTER_SOURCE_DIR) / "content" / "templates",
                              made / "templates", std::filesystem::copy_options::recursive);
        return made;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLog();
    contentFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static eng::Engine engine{{.contentFolder = contentFolder()}};
    const std::string_view text = fuzzsupport::asText(data, size);
    fuzzsupport::writeBytes(contentFolder() / "scenes" / "index.json", text);
    fuzzsupport::writeBytes(contentFolder() / "scenes" / "Fuzz.json", text);
    fuzzsupport::writeBytes(contentFolder() / "templates" / "Fuzz.json", text);
    fuzzsupport::writeBytes(contentFolder() / "assets" / "audio.json", text);

    eng::JsonSceneSource source(contentFolder());
    {
        eng::Scene scene("Fuzz", -1);
        std::string error;
        source.build("Fuzz", scene, error);
        engine.lifecycle().destroyAll(scene);
    }
    source.loadTemplate("Fuzz");
    eng::AudioClipTable clips;
    std::string error;
    clips.loadFile(contentFolder() / "assets" / "audio.json", error);
    return 0;
}
