#include "items/retention_choice.h"

#include <gtest/gtest.h>

namespace {

using orvik::items::retention_choice;
using orvik::items::retention_fields;

TEST(RetentionChoice, TheDialogsFieldsGiveTheStoredRuleAndBack) {
    const struct {
        retention_choice choice;
        const char* number;
        const char* stored; // null: refused
    } cases[] = {
        {retention_choice::as_settings, "", ""},
        {retention_choice::usual, "12", "usual"},
        {retention_choice::everything, "", "everything"},
        {retention_choice::days, "30", "days:30"},
        {retention_choice::days, "0", "days:0"},
        {retention_choice::items, "500", "items:500"},
        {retention_choice::items, "100000", "items:100000"},
        {retention_choice::items, "100001", nullptr},
        {retention_choice::days, "", nullptr},
        {retention_choice::days, "-3", nullptr},
        {retention_choice::days, "3 days", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + std::to_string(static_cast<int>(c.choice)));
        std::string problem;
        const auto stored = orvik::items::retention_of_fields({c.choice, c.number}, &problem);
        if (!c.stored) {
            EXPECT_FALSE(stored);
            EXPECT_FALSE(problem.empty());
            continue;
        }
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, c.stored);
        const retention_fields shown = orvik::items::fields_of_retention(*stored);
        EXPECT_EQ(shown.choice, c.choice);
        if (c.choice == retention_choice::days || c.choice == retention_choice::items) {
            EXPECT_EQ(shown.number, c.number);
        }
    }
    EXPECT_EQ(orvik::items::fields_of_retention("weeks:2").choice, retention_choice::as_settings);
    EXPECT_EQ(orvik::items::retention_captions(retention_choice::as_settings).size(), 5u);
    EXPECT_EQ(orvik::items::retention_captions(retention_choice::usual).size(), 4u);
}

} // namespace
