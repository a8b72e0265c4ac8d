# Link-time optimisation for the release build. This mingw g++ crashes with plain -flto; one
# partition without identical-code folding links reliably. Where those flags fail to build a
# program, the exe is built without them.
include(CheckCXXSourceCompiles)
include(CheckIPOSupported)
set(lto_flags -flto-partition=none -fno-ipa-icf)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  check_ipo_supported(RESULT ipo_supported OUTPUT ipo_output LANGUAGES CXX)
  if(ipo_supported)
    string(REPLACE ";" " " CMAKE_REQUIRED_FLAGS "-flto;${lto_flags}")
    set(CMAKE_REQUIRED_LINK_OPTIONS -flto ${lto_flags})
    check_cxx_source_compiles("#include <string>
      int main(int argc, char**) { return static_cast<int>(std::to_string(argc).size()); }"
      ZANDREL_LTO)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
  endif()
endif()

function(use_lto target)
  if(ZANDREL_LTO)
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
    target_compile_options(${target} PRIVATE ${lto_flags})
    target_link_options(${target} PRIVATE ${lto_flags})
  endif()
endfunction()
