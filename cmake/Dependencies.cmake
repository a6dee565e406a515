# Every dependency is a Debian package; scripts/setup installs them.
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(PkgConfig REQUIRED)

if(SQ_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(SQ_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Bullet's own config file yields relative paths; CMake's FindBullet does not.
find_package(Bullet MODULE QUIET)
if(BULLET_FOUND AND NOT TARGET sq::bullet)
  add_library(sq::bullet INTERFACE IMPORTED)
  target_include_directories(sq::bullet INTERFACE ${BULLET_INCLUDE_DIRS})
  target_link_libraries(sq::bullet INTERFACE ${BULLET_LIBRARIES})
endif()

# Recast/Detour ships no config or pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation)
find_library(RECAST_LIB Recast)
find_library(DETOUR_LIB Detour)
find_library(DETOUR_CROWD_LIB DetourCrowd)
if(RECAST_INCLUDE_DIR AND RECAST_LIB AND DETOUR_LIB AND DETOUR_CROWD_LIB AND NOT TARGET sq::recast)
  add_library(sq::recast INTERFACE IMPORTED)
  target_include_directories(sq::recast INTERFACE ${RECAST_INCLUDE_DIR})
  target_link_libraries(sq::recast INTERFACE ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})
endif()

find_package(SDL2 CONFIG QUIET)
find_package(OpenAL QUIET)
find_package(OpenGL QUIET)

# Images, fonts, noise (implementations inside libstb), GL function loading and
# the debug interface, for the renderer and the window.
pkg_check_modules(STB QUIET IMPORTED_TARGET stb)
pkg_check_modules(EPOXY QUIET IMPORTED_TARGET epoxy)
pkg_check_modules(IMGUI QUIET IMPORTED_TARGET imgui)
