/*
 * Implements a value whose type_ tells which union member is live. Text, lists and maps are owned
 * through a raw pointer: copying duplicates the content, moving hands the pointer over, and
 * release() deletes it. type_ and the union must therefore change together, or release() would
 * delete through the wrong member. The const readers convert without changing the value, while the
 * non-const container readers may replace it.
 */
#include "felt/base/Variant.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace felt {

namespace {
// Copies and moves transfer sizeof(double) bytes whichever member is live, so a pointer has to fit
// in them.
static_assert(sizeof(double) >= sizeof(void*), "the scalar copy moves the pointers too");
// The const container readers return references, so they need empty objects that outlive the call.
const VariantList kEmptyList;
const VariantMap kEmptyMap;
}  // namespace

// A null pointer becomes an empty STRING, not NONE.
Variant::Variant(const char* v) : type_(Type::STRING), string_(new std::string(v ? v : "")) {}
Variant::Variant(std::string v) : type_(Type::STRING), string_(new std::string(std::move(v))) {}
Variant::Variant(VariantList v) : type_(Type::LIST), list_(new VariantList(std::move(v))) {}
Variant::Variant(VariantMap v) : type_(Type::MAP), map_(new VariantMap(std::move(v))) {}

Variant::Variant(const Variant& other) : type_(other.type_) {
    switch (type_) {
        case Type::STRING: string_ = new std::string(*other.string_); break;
        case Type::LIST: list_ = new VariantList(*other.list_); break;
        case Type::MAP: map_ = new VariantMap(*other.map_); break;
        default: std::memcpy(&float_, &other.float_, sizeof float_);  // whichever scalar it is
    }
}

Variant::Variant(Variant&& other) noexcept : type_(other.type_) {
    std::memcpy(&float_, &other.float_, sizeof float_);  // pointer or scalar: `other` lets go
    // Without this both values would own the same heap object and delete it twice.
    other.type_ = Type::NONE;
    other.int_ = 0;
}

Variant& Variant::operator=(const Variant& other) {
    // The copy is finished before the old content is released, so a failed allocation leaves this
    // value as it was.
    if (this != &other) *this = Variant(other);
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        release();
        type_ = other.type_;
        std::memcpy(&float_, &other.float_, sizeof float_);
        other.type_ = Type::NONE;
        other.int_ = 0;
    }
    return *this;
}

Variant::~Variant() { release(); }

void Variant::release() noexcept {
    switch (type_) {
        case Type::STRING: delete string_; break;
        case Type::LIST: delete list_; break;
        case Type::MAP: delete map_; break;
        default: break;
    }
    type_ = Type::NONE;
    int_ = 0;
}

int Variant::asInt() const {
    switch (type_) {
        case Type::INTEGER: return int_;
        case Type::FLOAT:
            // Casting a double that int cannot hold is undefined. NaN and 2147483648.0 fail this
            // test and read as 0; 3.9 gives 3 and -3.9 gives -3.
            if (!(float_ > -2147483648.0 && float_ < 2147483648.0)) return 0;
            return static_cast<int>(float_);
        case Type::BOOLEAN: return bool_ ? 1 : 0;
        case Type::STRING: {
            int v = 0;
            // Parsing stops at the first character that does not fit: "12abc" gives 12 and "3.7"
            // gives 3. Where nothing parses or the number overflows, v keeps its 0.
            std::from_chars(string_->data(), string_->data() + string_->size(), v);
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
        case Type::STRING: return std::strtod(string_->c_str(), nullptr);
        default: return 0.0;
    }
}

float Variant::asFloat() const { return static_cast<float>(asDouble()); }

bool Variant::asBool() const {
    switch (type_) {
        case Type::INTEGER: return int_ != 0;
        case Type::FLOAT: return float_ != 0.0;
        case Type::BOOLEAN: return bool_;
        // Only these exact texts are false; "0.0" and "False" read as true.
        case Type::STRING: return !(string_->empty() || *string_ == "0" || *string_ == "false");
        default: return false;
    }
}

std::string Variant::asString() const {
    switch (type_) {
        case Type::INTEGER: return std::to_string(int_);
        case Type::FLOAT: {
            // A value made from a float prints as that float ("0.07", not "0.07000000029802322").
            char buf[64];
            // The limit comes before the cast because a double beyond the range of float must not
            // be converted. The double 0.1 does not survive the round trip through float, so it is
            // printed as a double, also "0.1".
            const bool exactFloat = std::isfinite(float_) && std::fabs(float_) <= FLT_MAX &&
                                    static_cast<double>(static_cast<float>(float_)) == float_;
            auto r = exactFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(float_))
                                : std::to_chars(buf, buf + sizeof buf, float_);
            return std::string(buf, r.ptr);
        }
        case Type::BOOLEAN: return bool_ ? "true" : "false";
        case Type::STRING: return *string_;
        default: return {};
    }
}

const VariantList& Variant::asValueVector() const { return type_ == Type::LIST ? *list_ : kEmptyList; }
const VariantMap& Variant::asValueMap() const { return type_ == Type::MAP ? *map_ : kEmptyMap; }

VariantList& Variant::asValueVector() {
    // Any former content is lost here; a list is returned as it stands, so callers can append to
    // it in place.
    if (type_ != Type::LIST) *this = Variant(VariantList{});
    return *list_;
}

VariantMap& Variant::asValueMap() {
    if (type_ != Type::MAP) *this = Variant(VariantMap{});
    return *map_;
}

bool Variant::operator==(const Variant& other) const {
    // No conversion takes place: integer 1 and float 1.0 are unequal. Lists and maps compare their
    // elements through this same operator.
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::NONE: return true;
        case Type::INTEGER: return int_ == other.int_;
        case Type::FLOAT: return float_ == other.float_;
        case Type::BOOLEAN: return bool_ == other.bool_;
        case Type::STRING: return *string_ == *other.string_;
        case Type::LIST: return *list_ == *other.list_;
        case Type::MAP: return *map_ == *other.map_;
    }
    return false;
}

}  // namespace felt
