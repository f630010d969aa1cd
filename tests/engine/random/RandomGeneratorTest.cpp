/*
 * Checks a seeded random generator from the outside: equal seeds must replay the same stream,
 * ranges must keep their bounds, and results must spread evenly. The tests draw through NextU32,
 * Value and the int and float forms of Range on local generators with fixed seeds, so the
 * statistical checks pass or fail the same way on each run. Drawing advances a generator's state,
 * so the order of calls within a test is part of what it checks.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "engine/random/RandomGenerator.h"

using engine::RandomGenerator;

namespace {

// Takes the generator by reference, so it moves on by n draws and a second call continues the
// stream instead of repeating it.
std::vector<uint32_t> Draw(RandomGenerator& rng, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(rng.NextU32());
    return out;
}

} // namespace

TEST(RandomGenerator, SameSeedSameSequenceAndReseedRestarts) {
    RandomGenerator a(42), b(42);
    std::vector<uint32_t> first = Draw(a, 200);
    EXPECT_EQ(first, Draw(b, 200));
    a.Seed(42);
    EXPECT_EQ(first, Draw(a, 200));
    RandomGenerator byDefault;
    RandomGenerator zero(0);
    EXPECT_EQ(Draw(byDefault, 20), Draw(zero, 20));
}

TEST(RandomGenerator, DifferentSeedsDiffer) {
    // 0 and 0x100000000 share their low 32 bits, as do 0xFFFFFFFF and ~0, so a generator that
    // dropped the upper half of the seed would give equal sequences here.
    const uint64_t seeds[] = {0, 1, 2, 0xFFFFFFFFull, 0x100000000ull, ~0ull};
    std::vector<std::vector<uint32_t>> sequences;
    for (uint64_t s : seeds) {
        RandomGenerator rng(s);
        sequences.push_back(Draw(rng, 8));
    }
    for (size_t i = 0; i < sequences.size(); ++i)
        for (size_t j = i + 1; j < sequences.size(); ++j) EXPECT_NE(sequences[i], sequences[j]) << i << " vs " << j;
}

// Reference values of xoshiro128** seeded through splitmix64; a change here
// means every seeded replay in the game changes too.
TEST(RandomGenerator, PinnedOutputForSeedOne) {
    RandomGenerator rng(1);
    const std::vector<uint32_t> expected = {1695105466u, 1423115009u, 634581793u, 1068227753u, 716759206u};
    EXPECT_EQ(Draw(rng, 5), expected);

    // Reseeding makes the ranges start from the first pinned draw again. That draw gives
    // 1695105466 * 10 / 2^32 = 3.9, cut to 3, and -5 + 3 = -2; a modulo would give 6 and so 1.
    rng.Seed(1);
    const int expectedRange[] = {-2, -2, -4, -3, -4, 4, 3, 1};
    for (int want : expectedRange) EXPECT_EQ(rng.Range(-5, 5), want);
}

TEST(RandomGenerator, IntRangeStaysInBounds) {
    struct Case {
        int min, max;
    };
    // The upper bound is exclusive. The last case spans 2^32 - 1 values, which does not fit in an
    // int.
    const Case cases[] = {{0, 1}, {0, 10}, {-10, -3}, {-3, 4}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MIN + 3}, {INT_MIN, INT_MAX}};
    RandomGenerator rng(7);
    for (const Case& c : cases) {
        for (int i = 0; i < 2000; ++i) {
            int v = rng.Range(c.min, c.max);
            ASSERT_GE(v, c.min) << c.min << ".." << c.max;
            ASSERT_LT(v, c.max) << c.min << ".." << c.max;
        }
    }
    // Small ranges reach both ends.
    bool seen[7] = {};
    // Results run from -3 to 3, so adding 3 gives the indexes 0 to 6.
    for (int i = 0; i < 1000; ++i) seen[rng.Range(-3, 4) + 3] = true;
    for (bool s : seen) EXPECT_TRUE(s);
}

TEST(RandomGenerator, EmptyIntRangeReturnsMinWithoutDrawing) {
    RandomGenerator rng(5), reference(5);
    EXPECT_EQ(rng.Range(5, 5), 5);
    EXPECT_EQ(rng.Range(7, 3), 7);
    EXPECT_EQ(rng.Range(-1, -8), -1);
    // Three empty ranges came before this, yet the stream still matches an untouched generator.
    EXPECT_EQ(rng.NextU32(), reference.NextU32());
}

TEST(RandomGenerator, FloatRangeAndValueStayInBounds) {
    RandomGenerator rng(11);
    for (int i = 0; i < 20000; ++i) {
        float v = rng.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        float r = rng.Range(-2.5f, 4.0f);
        ASSERT_GE(r, -2.5f);
        ASSERT_LE(r, 4.0f);
        // Reversed float bounds give a value between the two, whereas reversed int bounds return
        // the first argument.
        float reversed = rng.Range(5.0f, 1.0f);
        ASSERT_GE(reversed, 1.0f);
        ASSERT_LE(reversed, 5.0f);
        // The upper bound is the very next float after 1, so rounding has no room to overshoot.
        float tiny = rng.Range(1.0f, 1.0000001f);
        ASSERT_GE(tiny, 1.0f);
        ASSERT_LE(tiny, 1.0000001f);
    }
    EXPECT_EQ(rng.Range(3.0f, 3.0f), 3.0f);
}

TEST(RandomGenerator, RoughlyUniform) {
    RandomGenerator rng(2024);
    constexpr int kDraws = 100000;
    std::array<int, 10> ints{}, floats{};
    for (int i = 0; i < kDraws; ++i) {
        ++ints[static_cast<size_t>(rng.Range(0, 10))];
        // Value may return exactly 1, which would land in bucket 10, one past the end.
        int bucket = static_cast<int>(rng.Value() * 10.0f);
        ++floats[static_cast<size_t>(bucket == 10 ? 9 : bucket)];
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(ints[i], kDraws / 10, kDraws / 100) << "int bucket " << i;
        EXPECT_NEAR(floats[i], kDraws / 10, kDraws / 100) << "float bucket " << i;
    }
}

// With span 3 * 2^29, reducing a 32-bit draw by modulo puts 3/4 of the results
// below 2^30 instead of 2/3; the unbiased reduction must not.
TEST(RandomGenerator, LargeSpanIsUnbiased) {
    RandomGenerator rng(99);
    constexpr int kSpan = 3 << 29;
    constexpr int kDraws = 30000;
    int low = 0;
    for (int i = 0; i < kDraws; ++i)
        if (rng.Range(0, kSpan) < (1 << 30)) ++low;
    // The tolerance is far narrower than the gap between 2/3 and the 3/4 a modulo would give.
    EXPECT_NEAR(static_cast<double>(low) / kDraws, 2.0 / 3.0, 0.02);
}
