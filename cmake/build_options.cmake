# Build options of the CI and of the sanitizer runs (see README).

# The CI build (scripts/test.sh) treats every warning of our own code as an error.
# A precompiled header the compiler cannot use costs time only; it stays a warning.
option(TARVIK_WARNINGS_AS_ERRORS "Treat compiler warnings in Tarvik's own code as errors" OFF)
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
