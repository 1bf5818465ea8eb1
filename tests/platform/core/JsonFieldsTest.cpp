// The one wording of a field's problem, whatever file it is in, and the first problem kept.
#include "platform/core/JsonFields.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zt {
namespace {

using nlohmann::json;

// Table-driven: each row parses a small document, runs one reader on it and compares both the
// outcome and the exact message. Readers that return an optional are reduced to has_value(), and
// find() to a null check, so every row yields a plain bool.
TEST(JsonFields, EachKindOfFieldReadsOrNamesItsProblem) {
    struct Case {
        const char* what;
        const char* document;
        std::function<bool(JsonFields&, const json&)> read;  ///< whether the value was read
        // Doubles as the expected outcome: an empty message means the read must succeed, so a row
        // cannot state the two inconsistently.
        const char* message;                                 ///< "" when it reads
    };
    // Builds the reader for a row from its range. The range is captured by value because the
    // returned lambda runs later, in the loop, after this call's parameter is gone.
    const auto number = [](NumberRange range) {
        return [range](JsonFields& f, const json& d) { return f.number(d.at("v"), "v", range).has_value(); };
    };
    // Both bounds are inclusive in the expected wording: with whole(1, 10), 11 is refused as not
    // "from 1 to 10", while 1.5 lies between the bounds but is refused for its fraction, with no
    // range named.
    const auto whole = [](int64_t min, int64_t max) {
        return
            [=](JsonFields& f, const json& d) { return f.wholeNumber(d.at("v"), "v", min, max).has_value(); };
    };
    // Rows that read "v" with at() need the key in their document, since at() throws on an absent
    // key; the missing-field rows go through find() instead. 18446744073709551615 is 2^64 - 1,
    // which parses as an unsigned number but would turn into -1 if cast to int64_t, so the range
    // has to be checked before any such conversion.
    const Case cases[] = {
        {"a string", R"({"v": "x"})",
         [](JsonFields& f, const json& d) { return f.text(d.at("v"), "v").has_value(); }, ""},
        {"not a string", R"({"v": 1})",
         [](JsonFields& f, const json& d) { return f.text(d.at("v"), "v").has_value(); },
         "t.json: v: must be a string"},
        {"an empty string where one is needed", R"({"v": ""})",
         [](JsonFields& f, const json& d) { return f.text(d.at("v"), "v", false).has_value(); },
         "t.json: v: must not be empty"},
        {"a missing field", R"({})",
         [](JsonFields& f, const json& d) { return f.find(d, "", "v", JsonFields::required) != nullptr; },
         "t.json: v: missing"},
        {"a missing field of a group", R"({"g": {}})",
         [](JsonFields& f, const json& d) {
             // The group's own path, "g", is passed along with the object and becomes the prefix
             // in "g.v"; the top-level rows pass "" and get a bare "v".
             return f.find(d.at("g"), "g", "v", JsonFields::required) != nullptr;
         },
         "t.json: g.v: missing"},
        {"a flag", R"({"v": 0})",
         [](JsonFields& f, const json& d) { return f.flag(d.at("v"), "v").has_value(); },
         "t.json: v: must be true or false"},
        {"a number in its range", R"({"v": 0.5})", number({.min = 0, .max = 1}), ""},
        {"a number past its range", R"({"v": 2})", number({.min = 0, .max = 1}),
         "t.json: v: must be a number from 0 to 1"},
        {"a number at an excluded minimum", R"({"v": 0})", number({.min = 0, .exclusiveMin = true}),
         "t.json: v: must be a number above 0"},
        // 1e-50 is above 0, but the float the reader keeps rounds it to 0, which the minimum excludes.
        {"a number that is 0 as a float", R"({"v": 1e-50})", number({.min = 0, .exclusiveMin = true}),
         "t.json: v: must be a number above 0"},
        {"a number past what a float holds", R"({"v": 1e300})", number({}), "t.json: v: must be a number"},
        {"a whole number with a fraction", R"({"v": 1.5})", whole(1, 10),
         "t.json: v: must be a whole number"},
        {"a whole number past its range", R"({"v": 11})", whole(1, 10),
         "t.json: v: must be a whole number from 1 to 10"},
        {"a whole number past int64", R"({"v": 18446744073709551615})", whole(1, 10),
         "t.json: v: must be a whole number from 1 to 10"},
        {"strings", R"({"v": ["a", 2]})",
         [](JsonFields& f, const json& d) { return f.texts(d.at("v"), "v").has_value(); },
         "t.json: v: must be an array of strings"},
        {"an unknown key", R"({"v": 1, "w": 2})",
         [](JsonFields& f, const json& d) { return f.onlyKeys(d, "", {"v"}); }, "t.json: w: unknown field"},
        {"a group that is not an object", R"({"g": 3})",
         [](JsonFields& f, const json& d) { return f.find(d.at("g"), "g", "v") != nullptr; },
         "t.json: g: must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new reader for each row, because an instance keeps its first problem and would carry
        // it into the rows after it.
        JsonFields fields = JsonFields::forFile("t.json");
        const bool read = c.read(fields, json::parse(c.document));
        // Catches a reader that fails without a message as well as one that reports a problem yet
        // returns a value.
        EXPECT_EQ(read, std::string_view(c.message).empty());
        EXPECT_EQ(fields.error(), c.message);
    }
}

TEST(JsonFields, TheFirstProblemIsKeptInTheFilesOwnVoice) {
    // The callback receives field and problem separately and composes the whole message, so the
    // "file: field: problem" layout seen with forFile() does not apply here.
    JsonFields fields([](std::string_view field, std::string_view problem) {
        return "server config x.json: " + std::string(field) + " " + std::string(problem);
    });
    // Both fields have the wrong type: the port is digits inside a string, which does not count as
    // a number.
    const json document = json::parse(R"({"port": "27015", "log": 3})");
    EXPECT_FALSE(fields.wholeNumber(document.at("port"), "port"));
    // The second check still returns false on its own account, though its message is dropped in
    // favour of the port's.
    EXPECT_FALSE(fields.isObject(document.at("log"), "log"));
    EXPECT_FALSE(fields.ok());
    EXPECT_EQ(fields.error(), "server config x.json: port must be a whole number");
}

}  // namespace
}  // namespace zt
