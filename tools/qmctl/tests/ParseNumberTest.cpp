// The number parser every qmctl verb shares: what people type, and what they get.

#include <gtest/gtest.h>

#include "tools/qmctl/Verb.h"

namespace {

TEST(ParseNumber, AcceptsDecimalAndHex) {
    const struct {
        const char* text;
        long long value;
    } cases[] = {
        {"0", 0},        {"65535", 65535}, {"010", 10},   {"-5", -5},        {"+7", 7},
        {"0x1F", 31},    {"0X1f", 31},     {"-0x10", -16}, {"0xFFFFFFFF", 0xFFFFFFFFll},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qmctl::ParseNumber(c.text, "value"), c.value) << c.text;
}

TEST(ParseNumber, RejectsWhatIsNotAWholeNumber) {
    for (const char* text : {"", "abc", "12abc", " 5", "5 ", "08x", "0x", "1.5", "99999999999999999999"})
        EXPECT_THROW(qmctl::ParseNumber(text, "value"), qmctl::UsageError) << '"' << text << '"';
}

}  // namespace
