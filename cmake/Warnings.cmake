# Warnings for every target, and the floating-point discipline the arithmetic relies on: no
# contraction, no value-changing optimisation; each step is its own rounded x87 operation.
add_compile_options(-Wall -Wextra -Wpedantic -ffp-contract=off -fno-fast-math)
if(CMAKE_CXX_FLAGS MATCHES "fast-math|Ofast|funsafe-math|fassociative-math")
  message(FATAL_ERROR "value-changing floating-point flags break the arithmetic")
endif()
