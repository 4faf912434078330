# Libraries of the phone build. Box2D comes from scripts/install-web-deps
# (Debian's sources compiled for wasm); the JSON reader is header-only, and its
# headers are taken alone so no host system header reaches the wasm compiler.
set(SH_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH "Where scripts/install-web-deps put the wasm libraries")
find_package(box2d REQUIRED PATHS "${SH_WEB_DEPS}/box2d" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

find_path(SH_JSON_HEADERS nlohmann/json.hpp PATHS "${SH_WEB_DEPS}/json/include" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT SH_JSON_HEADERS)
    message(FATAL_ERROR "nlohmann/json.hpp not in ${SH_WEB_DEPS}/json/include: run scripts/install-deps web")
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${SH_JSON_HEADERS}")
