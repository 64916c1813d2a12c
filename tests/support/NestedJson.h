#pragma once

// JSON text nested as deep as a test asks: the reader refuses arrays and objects nested deeper
// than its limit.
#include <cstddef>
#include <string>

namespace DewlightTesting {

// Arrays, or objects under the key "a", nested `depth` levels around the number 1.
inline std::string nestedJson(std::size_t depth, bool objects = false) {
    std::string text;
    text.reserve(depth * 5 + 1);
    for (std::size_t level = 0; level < depth; ++level)
        text += objects ? "{\"a\":" : "[";
    text += "1";
    text.append(depth, objects ? '}' : ']');
    return text;
}

} // namespace DewlightTesting
