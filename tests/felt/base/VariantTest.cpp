/*
 * Checks how a Variant converts to each scalar type and how its containers behave when copied or
 * read as another kind. The first test runs a table of values through the four scalar conversions.
 * The second edits a nested copy, then reads and writes values through accessors of a different
 * kind.
 */
#include "felt/base/Variant.h"

#include <gtest/gtest.h>

#include "felt/base/VariantPrinter.h"

namespace felt {
namespace {

TEST(Variant, ConvertsBetweenKindsLoosely) {
    struct Case {
        Variant value;
        int asInt;
        float asFloat;
        bool asBool;
        std::string asString;
    } cases[] = {
        {Variant(-7), -7, -7.0f, true, "-7"},
        {Variant(0), 0, 0.0f, false, "0"},
        {Variant(2.9f), 2, 2.9f, true, "2.9"},
        {Variant(0.07f), 0, 0.07f, true, "0.07"},  // a float prints as the float, not its double
        {Variant(-2.5), -2, -2.5f, true, "-2.5"},
        {Variant(3e9), 0, 3e9f, true, "3e+09"},  // beyond int: no undefined conversion
        {Variant(true), 1, 1.0f, true, "true"},
        {Variant(false), 0, 0.0f, false, "false"},
        {Variant("12"), 12, 12.0f, true, "12"},
        {Variant("1.5"), 1, 1.5f, true, "1.5"},
        {Variant("abc"), 0, 0.0f, true, "abc"},
        {Variant("false"), 0, 0.0f, false, "false"},
        {Variant(""), 0, 0.0f, false, ""},
        {Variant(), 0, 0.0f, false, ""},
        {Variant(VariantList{Variant(1)}), 0, 0.0f, false, ""},
        {Variant(VariantMap{{"a", 1}}), 0, 0.0f, false, ""},
    };
    for (const Case& c : cases) {
        // Names the failing row by its value, printed through PrintTo.
        SCOPED_TRACE(::testing::PrintToString(c.value));
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_EQ(c.value.asFloat(), c.asFloat);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(Variant, ContainersCopyDeeplyAndReadEmptyAsTheOtherKind) {
    // Const, so the reads below go through the const accessors and cannot convert the value.
    const Variant original(VariantMap{{"row", VariantList{Variant(1), Variant(VariantMap{{"x", 2}})}}});
    Variant copy = original;
    // Writes through every level of the copy: map, list element 1, inner map. With shared storage
    // the original would read 9 here instead of 2.
    copy.asValueMap()["row"].asValueVector()[1].asValueMap()["x"] = 9;
    copy.asValueMap()["added"] = true;
    EXPECT_EQ(original.asValueMap().at("row").asValueVector()[1].asValueMap().at("x").asInt(), 2);
    EXPECT_EQ(original.asValueMap().size(), 1u);
    EXPECT_FALSE(copy == original);

    const Variant number(5);
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(original.asValueVector().empty());
    // A mutable value is converted by the access itself: the 5 is dropped, and the list holds just
    // the pushed "x".
    Variant becomesList(5);
    becomesList.asValueVector().push_back(Variant("x"));
    EXPECT_EQ(becomesList.getType(), Variant::Type::LIST);
    EXPECT_EQ(becomesList.asValueVector().size(), 1u);
}

}  // namespace
}  // namespace felt
