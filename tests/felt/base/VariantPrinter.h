// Readable gtest output for Variant values: {"a": 1, "b": [0.5, "x"]}.
#pragma once

#include <algorithm>
#include <ostream>
#include <vector>

#include "felt/base/Variant.h"

namespace felt {

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// Variant. Lists and maps call it again for their elements, which lets nested values print to any
// depth.
inline void PrintTo(const Variant& v, std::ostream* os) {
    switch (v.getType()) {
        case Variant::Type::NONE: *os << "none"; break;
        case Variant::Type::INTEGER: *os << v.asInt(); break;
        // The suffix marks the value as a float in a failure message: 2.9f prints as 2.9f, not
        // 2.9.
        case Variant::Type::FLOAT: *os << v.asString() << "f"; break;
        case Variant::Type::BOOLEAN: *os << (v.asBool() ? "true" : "false"); break;
        case Variant::Type::STRING: *os << '"' << v.asString() << '"'; break;
        case Variant::Type::LIST: {
            *os << '[';
            const char* sep = "";
            for (const Variant& item : v.asValueVector()) {
                *os << sep;
                PrintTo(item, os);
                sep = ", ";
            }
            *os << ']';
            break;
        }
        case Variant::Type::MAP: {
            // Pointers are sorted instead of the entries, so nothing is copied and the output
            // follows the keys whatever order the map iterates in.
            std::vector<const VariantMap::value_type*> entries;
            for (const auto& entry : v.asValueMap()) entries.push_back(&entry);
            std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
            *os << '{';
            const char* sep = "";
            for (const auto* entry : entries) {
                *os << sep << '"' << entry->first << "\": ";
                PrintTo(entry->second, os);
                sep = ", ";
            }
            *os << '}';
            break;
        }
    }
}

}  // namespace felt
