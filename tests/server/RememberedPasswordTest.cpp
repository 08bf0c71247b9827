// The password of a sign-in remembered beside the hash it matched: the answers are those of
// the slow check in every order of calls, and only the pair that matched last is spared it.
#include "suite/server/RememberedPassword.h"
#include "tests/support/TestPasswords.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// A stand-in for the key derivation: a password matches "hash of <password>" only.
struct CountingCheck {
    int derivations = 0;
    bool operator()(const QString &password, const QString &storedHash)
    {
        ++derivations;
        return storedHash == QStringLiteral("hash of ") + password;
    }
};

struct Check {
    const char *password;
    const char *storedHash;
    bool matches;
};

struct SignInCase {
    const char *name;
    std::vector<Check> checks;
    int derivations;
};

void PrintTo(const SignInCase &c, std::ostream *os)
{
    *os << c.name;
}

class RememberedPasswordAnswers : public ::testing::TestWithParam<SignInCase> {};

TEST_P(RememberedPasswordAnswers, AsTheCheckDoesDerivingOnlyWhatIsNotRemembered)
{
    CountingCheck check;
    server::RememberedPassword remembered([&check](const QString &p, const QString &h) { return check(p, h); });
    for (const Check &step : GetParam().checks)
        EXPECT_EQ(remembered.verify(QString::fromUtf8(step.password), QString::fromUtf8(step.storedHash)), step.matches)
            << step.password << " against " << step.storedHash;
    EXPECT_EQ(check.derivations, GetParam().derivations);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, RememberedPasswordAnswers,
    ::testing::Values(
        // The host's login, the framework's start-up, a company change's late-bound call.
        SignInCase{"OneSignInDerivesOnce", {{"clave", "hash of clave", true}, {"clave", "hash of clave", true},
                                            {"clave", "hash of clave", true}}, 1},
        // A caller guessing is never spared the derivation, however often it tries.
        SignInCase{"AWrongPasswordEveryTime", {{"mala", "hash of clave", false}, {"mala", "hash of clave", false}}, 2},
        SignInCase{"AWrongPasswordAfterTheSignIn", {{"clave", "hash of clave", true}, {"mala", "hash of clave", false},
                                                    {"clave", "hash of clave", true}}, 2},
        // Another user's hash, or the user's own after a change of password: derived again.
        SignInCase{"TheSignedInPasswordAgainstAnotherHash", {{"clave", "hash of clave", true},
                                                             {"clave", "hash of otra", false},
                                                             {"clave", "salted again: hash of clave", false}}, 3},
        SignInCase{"OnlyTheLastMatchIsRemembered", {{"clave", "hash of clave", true}, {"otra", "hash of otra", true},
                                                    {"otra", "hash of otra", true}, {"clave", "hash of clave", true}}, 3},
        // Texts equal but for letter case or a blank are other passwords.
        SignInCase{"ANearlyEqualPassword", {{"clave", "hash of clave", true}, {"Clave", "hash of clave", false},
                                            {"clave ", "hash of clave", false}}, 3}),
    [](const auto &info) { return std::string(info.param.name); });

// The process's memory answers as the real derivation does.
TEST(ProcessRememberedPassword, AnswersAsVerifyPassword)
{
    const QString stored = testsupport::hashPassword(QStringLiteral("clave de prueba"));
    server::RememberedPassword &remembered = server::rememberedPassword();
    EXPECT_TRUE(remembered.verify(QStringLiteral("clave de prueba"), stored));
    EXPECT_TRUE(remembered.verify(QStringLiteral("clave de prueba"), stored));
    EXPECT_FALSE(remembered.verify(QStringLiteral("clave de prueba"), testsupport::hashPassword(QStringLiteral("otra"))));
    EXPECT_FALSE(remembered.verify(QStringLiteral("otra"), stored));
    EXPECT_FALSE(remembered.verify(QStringLiteral("clave de prueba"), QStringLiteral("not a hash")));
}

} // namespace
