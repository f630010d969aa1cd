/*
 * Checks a lookup that holds one service per type: Find gives null for an empty slot, while Get
 * throws an error naming the type.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/ServiceSlots.h"

using namespace engine;

namespace {
struct Counter {
    int value = 0;
};
// Has the same layout as Counter, so only the type itself can tell the slots apart.
struct Other {
    int value = 0;
};
} // namespace

TEST(ServiceSlotsTest, FindsEachServiceByItsTypeAndNamesAMissingOne) {
    ServiceSlots slots;
    Counter counter{3};
    EXPECT_EQ(slots.Find<Counter>(), nullptr);
    slots.Provide(counter);
    // Equal addresses show that the slot refers to the caller's object, not a copy.
    EXPECT_EQ(&slots.Get<Counter>(), &counter);
    EXPECT_EQ(slots.Find<Other>(), nullptr);  // another type has its own slot
    try {
        slots.Get<Other>();
        FAIL() << "a missing service must throw";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("Other"), std::string::npos) << e.what();
    }
    // Providing a type again replaces the earlier entry, so Get now reads 4, not 3.
    Counter replacement{4};
    slots.Provide(replacement);
    EXPECT_EQ(slots.Get<Counter>().value, 4);
    slots.Clear();
    EXPECT_EQ(slots.Find<Counter>(), nullptr);
}
