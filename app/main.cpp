// The game's one executable; everything it does is in app/runner (launch.h), shown in a
// window (app/window) when there is a desktop.
#include <string>
#include <vector>

#include "app/runner/launch.h"
#include "app/window/window.h"

int main(int argc, char** argv) {
    return app::runShooter(std::vector<std::string>(argv + 1, argv + argc), SHOOTER_CONTENT_DIR,
                           window::displayOpener());
}
