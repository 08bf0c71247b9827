/*
 * Checks when a statement cache prepares, keeps and releases its statements, with a fake statement
 * that is nothing but a text. The fixture logs each preparation and each release in order; a test
 * runs a sequence of uses against a small cache and then compares the logs with what the sequence
 * must cause. A lease that is thrown away at once leaves its statement idle in the cache, while a
 * lease held in a variable keeps the statement in use.
 */
#include "suite/server/StatementCache.h"
#include "platform/core/Error.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <optional>

namespace {

// A statement that knows its text; the cache's releases are written down in order.
struct FakeStatement {
    QString text;
};

class StatementCacheTest : public ::testing::Test {
protected:
    using Cache = server::StatementCache<FakeStatement>;

    Cache makeCache(size_t capacity)
    {
        // The callback captures the fixture, so a cache must not outlive it; the tests keep theirs
        // as locals of the test body.
        return Cache(capacity, [this](FakeStatement &statement) { released << statement.text; });
    }

    // The lease of the text, prepared when the cache does not hold it.
    Cache::Lease use(Cache &cache, const QString &text)
    {
        // The callback runs only on a miss, so a text appears in the log once for each real
        // preparation and a hit leaves no trace.
        return cache.obtain(text, [&] {
            prepared << text;
            return FakeStatement{text};
        });
    }

    QStringList prepared;
    QStringList released;
};

TEST_F(StatementCacheTest, ReleasesTheLeastRecentlyUsedFirst)
{
    Cache cache = makeCache(3);
    for (const char *text : {"a", "b", "c"})
        use(cache, QString::fromLatin1(text));
    use(cache, QStringLiteral("a")); // "b" is now the least recently used
    use(cache, QStringLiteral("d"));
    use(cache, QStringLiteral("e"));
    // After the hit the order of age is b, c, a. Storing "d" pushes out "b", which leaves c, a, d,
    // and storing "e" pushes out "c".
    EXPECT_EQ(released, (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(prepared, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                     QStringLiteral("e")}))
        << "the hit on \"a\" prepared nothing";
    EXPECT_EQ(cache.size(), 3u);
}

TEST_F(StatementCacheTest, OfCapacityOneKeepsOnlyTheLastText)
{
    Cache cache = makeCache(1);
    use(cache, QStringLiteral("a"));
    use(cache, QStringLiteral("a"));
    use(cache, QStringLiteral("b"));
    use(cache, QStringLiteral("a"));
    EXPECT_EQ(prepared, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}));
    // The second use of "a" is a hit. Then "b" pushes out "a", and "a" pushes out "b"; the last
    // "a" is still cached, so it is not in the log.
    EXPECT_EQ(released, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(StatementCacheTest, AStatementInUseIsReleasedOnlyWhenItsLeaseEnds)
{
    Cache cache = makeCache(1);
    Cache::Lease first = use(cache, QStringLiteral("a"));
    {
        Cache::Lease second = use(cache, QStringLiteral("b")); // drops "a" from the cache
        EXPECT_TRUE(released.isEmpty()) << "\"a\" is still running";
        EXPECT_EQ(first->text, QStringLiteral("a"));
        EXPECT_EQ(second->text, QStringLiteral("b"));
    }
    EXPECT_TRUE(released.isEmpty()) << "\"b\" stays cached";
    Cache::Lease moved = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(moved->text, QStringLiteral("a"));
    // Assigning an empty lease ends the last hold on "a", which left the cache earlier, so the
    // release happens here.
    moved = Cache::Lease();
    EXPECT_EQ(released, QStringList{QStringLiteral("a")});
    use(cache, QStringLiteral("a"));
    EXPECT_EQ(prepared.count(QStringLiteral("a")), 2) << "a dropped statement is prepared again";
}

TEST_F(StatementCacheTest, TwoLeasesOfOneStatementReleaseItOnceAfterBoth)
{
    Cache cache = makeCache(1);
    // The optionals let the test end each lease at a chosen point instead of at the end of the
    // scope.
    std::optional<Cache::Lease> outer(use(cache, QStringLiteral("a")));
    std::optional<Cache::Lease> inner(use(cache, QStringLiteral("a")));
    cache.clear();
    outer.reset();
    EXPECT_TRUE(released.isEmpty());
    inner.reset();
    EXPECT_EQ(released, QStringList{QStringLiteral("a")});
}

TEST_F(StatementCacheTest, AFailedPrepareKeepsNothingAndDropsNothing)
{
    Cache cache = makeCache(1);
    use(cache, QStringLiteral("a"));
    EXPECT_THROW(cache.obtain(QStringLiteral("b"), []() -> FakeStatement { throw core::ServerError(QStringLiteral("no")); }),
                 core::ServerError);
    EXPECT_TRUE(released.isEmpty()) << "room is made only for a statement that was prepared";
    // A hit: "a" survived the failed attempt, so the log gains no second "a".
    use(cache, QStringLiteral("a"));
    use(cache, QStringLiteral("b"));
    EXPECT_EQ(prepared, (QStringList{QStringLiteral("a"), QStringLiteral("b")})) << "\"b\" was not kept";
}

TEST_F(StatementCacheTest, ClearReleasesEveryStatement)
{
    Cache cache = makeCache(4);
    use(cache, QStringLiteral("a"));
    use(cache, QStringLiteral("b"));
    cache.clear();
    // The order in which clear releases is left open, so the log is sorted before the comparison.
    released.sort();
    EXPECT_EQ(released, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(StatementCacheTest, ForgottenStatementsAreNeverReleasedInUseOrNot)
{
    Cache cache = makeCache(1);
    std::optional<Cache::Lease> running(use(cache, QStringLiteral("a")));
    use(cache, QStringLiteral("b")); // "a" retired while it runs
    use(cache, QStringLiteral("c")); // "b" released
    cache.forget();                  // the connection is gone: "a" and "c" died with it
    // A lease taken before forget still reads its statement afterwards; only the release is
    // suppressed.
    EXPECT_EQ((*running)->text, QStringLiteral("a"));
    running.reset();
    EXPECT_EQ(released, QStringList{QStringLiteral("b")});
    EXPECT_EQ(cache.size(), 0u);
    use(cache, QStringLiteral("c"));
    EXPECT_EQ(prepared.count(QStringLiteral("c")), 2);
}

} // namespace
