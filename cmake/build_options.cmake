# Build options of the CI and of the sanitizer runs (see README).

# Every build treats a warning of our own code as an error (the tree is clean): the
# program's first build and the CI's then compile alike, and one compiler cache serves
# both. A precompiled header the compiler cannot use costs time only; it stays a warning.
option(TARVIK_WARNINGS_AS_ERRORS "Treat compiler warnings in Tarvik's own code as errors" ON)
if(TARVIK_WARNINGS_AS_ERRORS)
  list(APPEND TARVIK_WARNINGS -Werror -Wno-error=invalid-pch)
endif()

# AddressSanitizer with UndefinedBehaviorSanitizer for every target; undefined
# behaviour stops the program at once instead of being reported and passed over.
option(TARVIK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TARVIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Link targets of the about and support screens and the picture behind the about
# cards (empty: the link is not opened; no picture: the cards draw their own).
set(TARVIK_KNOWLEDGE_BASE_URL "" CACHE STRING "Knowledge-base bot in Telegram")
set(TARVIK_CHANNEL_URL "" CACHE STRING "The maker's channel in Telegram")
set(TARVIK_COMMUNITY_CHAT_URL "" CACHE STRING "Community group chat in WhatsApp")
set(TARVIK_INSTAGRAM_URL "" CACHE STRING "Instagram profile")
set(TARVIK_YOUTUBE_URL "" CACHE STRING "Video channel on YouTube")
set(TARVIK_MAX_SUPPORT_URL "" CACHE STRING "Support account in the MAX messenger")
set(TARVIK_WHATSAPP_SUPPORT_URL "" CACHE STRING "Support contact in WhatsApp")
set(TARVIK_AGREEMENT_URL "" CACHE STRING "Terms of service shown at registration")
set(TARVIK_ABOUT_CARD_PICTURE "" CACHE STRING "Picture file drawn behind the about cards")

# The video services whose links a push message's video view plays inside the
# program: the hosts its links are recognised by and the addresses of the embedded
# players (the host of each address is also the host it accepts).
set(TARVIK_VIDEO_YOUTUBE_SHORT_HOST "youtu.be" CACHE STRING "Short-link host of YouTube")
set(TARVIK_VIDEO_YOUTUBE_HOST "youtube.com" CACHE STRING "Main host of YouTube")
set(TARVIK_VIDEO_YOUTUBE_MOBILE_HOST "m.youtube.com" CACHE STRING "Mobile host of YouTube")
set(TARVIK_VIDEO_YOUTUBE_EMBED_URL "https://www.youtube-nocookie.com" CACHE STRING "YouTube's privacy-enhanced embed address")
set(TARVIK_VIDEO_RUTUBE_URL "https://rutube.ru" CACHE STRING "Rutube's address")
set(TARVIK_VIDEO_VK_URL "https://vk.com" CACHE STRING "VK Video's address")
set(TARVIK_VIDEO_OK_URL "https://ok.ru" CACHE STRING "OK's address")

# Fuzz targets of the readers of outside input (tests/fuzz), built with clang's
# libFuzzer in a build of their own (see tests/fuzz/CMakeLists.txt):
#   CC=clang CXX=clang++ TARVIK_BUILD_DIR=$PWD/build-fuzz scripts/build.sh -DTARVIK_FUZZ=ON \
#     -DTARVIK_BUILD_TESTS=OFF -DTARVIK_BUILD_BENCH=OFF
option(TARVIK_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(TARVIK_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TARVIK_FUZZ needs clang (libFuzzer): configure with CC=clang CXX=clang++")
endif()

# Unity build: each target's sources are compiled in batches, every batch one file
# that includes its sources, so the headers they share (Qt, QCoro, JSON, GoogleTest)
# are parsed once per batch instead of once per file. A file's helpers in an anonymous
# namespace therefore share a scope with the other files of its batch: their names
# must differ across the files of one target, and a `using namespace` at file scope
# reaches the files after it. A file with compile flags or include folders of its own
# (the speech recogniser's, the fuzz entry's) is compiled alone, as CMake does for
# every such file. The fuzz build keeps one unit per file.
option(TARVIK_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
set(TARVIK_UNITY_BATCH_SIZE "16" CACHE STRING "Source files per unity batch")
if(TARVIK_UNITY_BUILD AND NOT TARVIK_FUZZ)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TARVIK_UNITY_BATCH_SIZE})
  # GCC warns when a header's template holds a type of a file's anonymous namespace,
  # and in a batch every file is included by the batch's own file: each coroutine
  # or container of a file-local type would be reported.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()

# Debug information: line tables by default (a crash's or a failing test's backtrace
# names file and line), which costs a fraction of full information to compile and
# link; "full" for a build someone steps through in a debugger.
set(TARVIK_DEBUG_INFO "line" CACHE STRING "Debug information: line or full")
set_property(CACHE TARVIK_DEBUG_INFO PROPERTY STRINGS line full)
if(TARVIK_FUZZ)
  # scripts/fuzz.sh sets the fuzz build's own flags.
elseif(TARVIK_DEBUG_INFO STREQUAL "line")
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
  set(CMAKE_C_FLAGS_DEBUG "-g1")
  set(CMAKE_CXX_FLAGS_DEBUG "-g1")
endif()
if(NOT TARVIK_FUZZ)
  # Even line tables take most of each of the sixty-odd test and benchmark programs
  # (100 MB, of which 9 MB code): compressed at link time each takes 43 MB, for about
  # a second of the linker's time. A disk that is nearly full has failed a CI build.
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()

# Linking the forty-odd test and benchmark programs is a large share of a build: a
# faster linker where the system has one (mold, then lld), else the GNU linker.
include(CheckLinkerFlag)
set(TARVIK_LINKER "auto" CACHE STRING "Linker: auto (mold, lld, else the default), or a -fuse-ld name")
if(TARVIK_LINKER STREQUAL "auto")
  set(_tarvik_linkers mold lld)
else()
  set(_tarvik_linkers ${TARVIK_LINKER})
endif()
foreach(_linker IN LISTS _tarvik_linkers)
  check_linker_flag(CXX "-fuse-ld=${_linker}" TARVIK_HAS_LINKER_${_linker})
  if(TARVIK_HAS_LINKER_${_linker})
    add_link_options(-fuse-ld=${_linker})
    message(STATUS "Linking with ${_linker}")
    break()
  endif()
endforeach()
