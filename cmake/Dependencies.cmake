# Every third-party library the project uses, in one place. All come from
# Debian's packages (scripts/setup.sh installs them); nothing is vendored.
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)   # scene, template, device and config files
find_package(SQLite3 REQUIRED)           # preference store
find_package(glm REQUIRED)               # vector and quaternion math
if(SHOOTER_BUILD_TESTS)
    find_package(GTest REQUIRED)         # unit tests
    find_package(benchmark REQUIRED)     # bench/
endif()
