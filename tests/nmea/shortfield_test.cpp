// The word-at-a-time read of short number fields: it must take exactly the empty and one-to-three
// digit fields, with the number the general scan gives, whatever bytes follow the field.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/numtext.h"
#include "nmea/shortfield.h"

namespace {

TEST(ShortField, TakesExactlyEmptyAndPlainDigits)
{
    struct Case {
        std::string_view field;
        bool taken;
    };
    // '/' and ':' lie just outside the digits; 0xFF and 0x80 test the borrow and carry across bytes.
    const Case cases[] = {
        {"", true},
        {"0", true},
        {"7", true},
        {"07", true},
        {"99", true},
        {"359", true},
        {"000", true},
        {"1234", false},
        {"12a", false},
        {"1a", false},
        {"a", false},
        {"-1", false},
        {" 5", false},
        {"+5", false},
        {"/", false},
        {":", false},
        {"1/", false},
        {"1:", false},
        {"\xFF", false},
        {"9\x80", false},
        {"5\xFF"
         "5",
         false},
        {".5", false},
        {"5.", false},
    };
    for (const Case& c : cases) {
        // What follows the field must not matter: a delimiter, digits, or high bytes.
        for (std::string_view after : {",", "*", "999", "\xFF\xFF\xFF", "\x2F\x3A\x00"}) {
            std::string bytes = std::string(c.field) + std::string(after) + std::string(8, '\0');
            int value = -7;
            const bool taken = ReadShortField(bytes.data(), c.field.size(), value);
            EXPECT_EQ(taken, c.taken) << "'" << c.field << "' then '" << after << "'";
            if (!taken || !c.taken) continue;
            int scanned = -1;
            if (!tervion::ScanInt(c.field, scanned)) scanned = -1;
            EXPECT_EQ(value, scanned) << "'" << c.field << "'";
        }
    }
}

} // namespace
