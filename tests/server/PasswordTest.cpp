// The stored password hash: PBKDF2-HMAC-SHA256 with the round count written in the hash, so
// that the check derives with the stored count whatever count new hashes take.
#include "suite/server/Password.h"
#include "platform/core/Error.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// PBKDF2-HMAC-SHA256 of "password" with the salt "salt" (hex 73616c74), the published values.
const char *const kOneRound = "pbkdf2-sha256$1$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b";
const char *const kTwoRounds = "pbkdf2-sha256$2$73616c74$ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43";
const char *const k4096Rounds =
    "pbkdf2-sha256$4096$73616c74$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a";

struct StoredCase {
    const char *name;
    const char *password;
    const char *storedHash;
    bool matches;
};

void PrintTo(const StoredCase &c, std::ostream *out)
{
    *out << c.name;
}

class StoredHash : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredHash, IsCheckedWithItsOwnRoundCount)
{
    const StoredCase &c = GetParam();
    EXPECT_EQ(server::verifyPassword(QString::fromUtf8(c.password), QString::fromUtf8(c.storedHash)), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Password, StoredHash,
    ::testing::Values(
        StoredCase{"OneRound", "password", kOneRound, true},
        StoredCase{"TwoRounds", "password", kTwoRounds, true},
        StoredCase{"ManyRounds", "password", k4096Rounds, true},
        StoredCase{"AnotherPassword", "Password", kTwoRounds, false},
        // The same salt and hash under another count: the count is read, not assumed.
        StoredCase{"CountOfAnotherHash", "password",
                   "pbkdf2-sha256$1$73616c74$ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43", false},
        StoredCase{"RealCountOnATestHash", "password",
                   "pbkdf2-sha256$50000$73616c74$ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43", false},
        // Malformed records match nothing, not even the empty password.
        StoredCase{"NoCount", "password", "pbkdf2-sha256$$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b", false},
        StoredCase{"ZeroCount", "", "pbkdf2-sha256$0$$", false},
        StoredCase{"NegativeCount", "password",
                   "pbkdf2-sha256$-1$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b", false},
        StoredCase{"OtherScheme", "password", "pbkdf2-sha1$1$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b", false},
        StoredCase{"MissingHash", "password", "pbkdf2-sha256$1$73616c74", false},
        StoredCase{"EmptyRecord", "", "", false}),
    [](const auto &info) { return std::string(info.param.name); });

// What hashPassword writes names its count; the real count by default.
TEST(NewHash, NamesItsRoundCountAndVerifiesWithIt)
{
    const QString cheap = server::hashPassword(QStringLiteral("clave"), 3);
    EXPECT_TRUE(cheap.startsWith(QStringLiteral("pbkdf2-sha256$3$"))) << cheap.toStdString();
    EXPECT_TRUE(server::verifyPassword(QStringLiteral("clave"), cheap));

    const QString real = server::hashPassword(QStringLiteral("clave"));
    EXPECT_TRUE(real.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(server::kPasswordIterations))) << real.toStdString();
    EXPECT_EQ(server::kPasswordIterations, 50000);
    EXPECT_TRUE(server::verifyPassword(QStringLiteral("clave"), real));
    EXPECT_FALSE(server::verifyPassword(QStringLiteral("clave "), real));
}

TEST(NewHash, RefusesACountBelowOne)
{
    EXPECT_THROW(server::hashPassword(QStringLiteral("clave"), 0), core::Error);
    EXPECT_THROW(server::hashPassword(QStringLiteral("clave"), -5), core::Error);
}

} // namespace
