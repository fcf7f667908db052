# Writes OUT_DIR/NAME.h and OUT_DIR/NAME.cpp holding the bytes of SOURCE (see embed_file.cmake).
file(READ ${SOURCE} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
# One character literal a byte; a final 0 keeps the array from being empty.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUT_DIR}/${NAME}.h
"// Generated from ${SOURCE}; edit that file.
#pragma once

#include <string_view>

namespace rr::embedded {
extern const std::string_view ${NAME};
}
")
file(WRITE ${OUT_DIR}/${NAME}.cpp
"// Generated from ${SOURCE}; edit that file.
#include \"embedded/${NAME}.h\"

namespace rr::embedded {
namespace {
// Character literals, so that the view below is a constant: ready before any other code runs.
constexpr char kBytes[] = {
    ${bytes}'\\0'};
}
const std::string_view ${NAME}(kBytes, ${size});
}  // namespace rr::embedded
")
