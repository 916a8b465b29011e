# Every third-party library the project uses, in one place. All come from Debian's
# packages (scripts/setup.sh installs them); nothing is vendored.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)   # scene, template, device and config files
find_package(SQLite3 REQUIRED)           # preference store
find_package(glm REQUIRED)               # vector and quaternion math
find_package(pugixml REQUIRED)           # profile XML reader
pkg_check_modules(Bullet REQUIRED IMPORTED_TARGET bullet)   # physics (single precision)

# Recast/Detour (navigation) ships no CMake package: headers under recastnavigation/.
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
add_library(recastnavigation INTERFACE)
target_include_directories(recastnavigation INTERFACE ${RECAST_INCLUDE_DIR}/recastnavigation)
foreach(lib Recast Detour DetourCrowd)
    find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
    target_link_libraries(recastnavigation INTERFACE ${RECAST_${lib}_LIBRARY})
endforeach()

# The window (app/window): only it includes these, never engine/, kits/ or game/.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)       # window, GL context, input, audio device
pkg_check_modules(Epoxy REQUIRED IMPORTED_TARGET epoxy)     # OpenGL 3.3 core functions
pkg_check_modules(ImGui REQUIRED IMPORTED_TARGET imgui)     # UI drawing, with its OpenGL 3 backend
pkg_check_modules(Stb REQUIRED IMPORTED_TARGET stb)         # PNG writer for screenshots

if(SHOOTER_BUILD_TESTS)
    find_package(GTest REQUIRED)         # unit tests
    find_package(benchmark REQUIRED)     # bench/
endif()
