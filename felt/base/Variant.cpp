#include "felt/base/Variant.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace felt {

namespace {
const VariantList kEmptyList;
const VariantMap kEmptyMap;
}  // namespace

Variant::Variant(VariantList v) : type_(Type::LIST), list_(std::make_unique<VariantList>(std::move(v))) {}
Variant::Variant(VariantMap v) : type_(Type::MAP), map_(std::make_unique<VariantMap>(std::move(v))) {}

Variant::Variant(const Variant& other)
    : type_(other.type_),
      int_(other.int_),
      float_(other.float_),
      bool_(other.bool_),
      string_(other.string_),
      list_(other.list_ ? std::make_unique<VariantList>(*other.list_) : nullptr),
      map_(other.map_ ? std::make_unique<VariantMap>(*other.map_) : nullptr) {}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) {
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant::~Variant() = default;

int Variant::asInt() const {
    switch (type_) {
        case Type::INTEGER: return int_;
        case Type::FLOAT:
            if (!(float_ > -2147483648.0 && float_ < 2147483648.0)) return 0;
            return static_cast<int>(float_);
        case Type::BOOLEAN: return bool_ ? 1 : 0;
        case Type::STRING: {
            int v = 0;
            std::from_chars(string_.data(), string_.data() + string_.size(), v);
            return v;
        }
        default: return 0;
    }
}

double Variant::asDouble() const {
    switch (type_) {
        case Type::INTEGER: return int_;
        case Type::FLOAT: return float_;
        case Type::BOOLEAN: return bool_ ? 1.0 : 0.0;
        case Type::STRING: return std::strtod(string_.c_str(), nullptr);
        default: return 0.0;
    }
}

float Variant::asFloat() const { return static_cast<float>(asDouble()); }

bool Variant::asBool() const {
    switch (type_) {
        case Type::INTEGER: return int_ != 0;
        case Type::FLOAT: return float_ != 0.0;
        case Type::BOOLEAN: return bool_;
        case Type::STRING: return !(string_.empty() || string_ == "0" || string_ == "false");
        default: return false;
    }
}

std::string Variant::asString() const {
    switch (type_) {
        case Type::INTEGER: return std::to_string(int_);
        case Type::FLOAT: {
            // A value made from a float prints as that float ("0.07", not "0.07000000029802322").
            char buf[64];
            const bool exactFloat = std::isfinite(float_) && std::fabs(float_) <= FLT_MAX &&
                                    static_cast<double>(static_cast<float>(float_)) == float_;
            auto r = exactFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(float_))
                                : std::to_chars(buf, buf + sizeof buf, float_);
            return std::string(buf, r.ptr);
        }
        case Type::BOOLEAN: return bool_ ? "true" : "false";
        case Type::STRING: return string_;
        default: return {};
    }
}

const VariantList& Variant::asValueVector() const { return list_ ? *list_ : kEmptyList; }
const VariantMap& Variant::asValueMap() const { return map_ ? *map_ : kEmptyMap; }

VariantList& Variant::asValueVector() {
    if (type_ != Type::LIST) *this = Variant(VariantList{});
    return *list_;
}

VariantMap& Variant::asValueMap() {
    if (type_ != Type::MAP) *this = Variant(VariantMap{});
    return *map_;
}

bool Variant::operator==(const Variant& other) const {
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::NONE: return true;
        case Type::INTEGER: return int_ == other.int_;
        case Type::FLOAT: return float_ == other.float_;
        case Type::BOOLEAN: return bool_ == other.bool_;
        case Type::STRING: return string_ == other.string_;
        case Type::LIST: return *list_ == *other.list_;
        case Type::MAP: return *map_ == *other.map_;
    }
    return false;
}

}  // namespace felt
