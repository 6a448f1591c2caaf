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
