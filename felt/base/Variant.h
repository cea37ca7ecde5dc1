// A tagged value: none, integer, float, boolean, string, list or map. The persistence of the game
// (saved game, best times, settings) is written in these; a VariantMap file is an XML property list
// (felt/io/Plist.h).
#pragma once

#include <memory>  // kept for includers that rely on it
#include <string>
#include <unordered_map>
#include <vector>

namespace felt {

class Variant;
using VariantList = std::vector<Variant>;
using VariantMap = std::unordered_map<std::string, Variant>;

class Variant {
public:
    enum class Type { NONE, INTEGER, FLOAT, BOOLEAN, STRING, LIST, MAP };

    Variant() : int_(0) {}
    Variant(int v) : type_(Type::INTEGER), int_(v) {}
    Variant(float v) : type_(Type::FLOAT), float_(v) {}
    Variant(double v) : type_(Type::FLOAT), float_(v) {}
    Variant(bool v) : type_(Type::BOOLEAN), bool_(v) {}
    Variant(const char* v);
    Variant(std::string v);
    Variant(VariantList v);
    Variant(VariantMap v);

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    // Conversions in the loose manner of the engine: numbers convert into each other (floats are
    // truncated), booleans read as 0/1, strings are parsed; anything unconvertible reads as 0, false
    // or "". A list or map read as the other kind, or as a scalar, reads empty.
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;
    const VariantList& asValueVector() const;  // empty list unless this is a list
    const VariantMap& asValueMap() const;      // empty map unless this is a map
    VariantList& asValueVector();              // turns this into an (empty) list unless it is one
    VariantMap& asValueMap();                  // turns this into an (empty) map unless it is one

    bool operator==(const Variant& other) const;

private:
    void release() noexcept;

    // 16 bytes: a saved game holds some 60,000 values, so copies, moves and map nodes stay small.
    // The text and the containers live on the heap, owned by this value.
    Type type_ = Type::NONE;
    union {
        int int_;
        double float_;
        bool bool_;
        std::string* string_;
        VariantList* list_;
        VariantMap* map_;
    };
};

}  // namespace felt
