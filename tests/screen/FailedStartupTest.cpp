// A start-up that fails ends the load with 0 and the error shown; the objects created before
// the form stay until the unload releases them, once.
#include "tests/screen/ScreenFixture.h"

#include "store/DNmDiZem.h"
#include "suite/framework/Ugnlibre.h"
#include "platform/ui/Application.h"

#include <QApplication>

using namespace screentest;

namespace {

struct FailureCase {
    const char *name;
    const char *user;
    const char *company;
    QString password;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

bool anyScreenForm()
{
    for (QWidget *w : QApplication::allWidgets())
        if (qobject_cast<TFrmNmDiZem *>(w))
            return true;
    return false;
}

class FailedStartup : public ScreenTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedStartup, LoadReturnsZeroAndUnloadReleasesWhatWasMade)
{
    const FailureCase &c = GetParam();

    EXPECT_EQ(load(QString::fromLatin1(c.user), QString::fromLatin1(c.company), c.password), 0u);

    ASSERT_EQ(dialogs->boxes().size(), 1u);
    EXPECT_EQ(dialogs->boxes()[0].kind, ui::BoxKind::Error);
    EXPECT_FALSE(dialogs->texts()[0].isEmpty());
    EXPECT_FALSE(dialogs->texts()[0].contains(c.password)) << "the password is never shown";
    EXPECT_EQ(FrmNmDiZem, nullptr);
    EXPECT_FALSE(anyScreenForm());
    EXPECT_NE(DtmNmDiZem, nullptr);
    EXPECT_NE(DtmGnLibre, nullptr);

    unload();
    EXPECT_EQ(DtmNmDiZem, nullptr);
    EXPECT_EQ(DtmGnLibre, nullptr);
    EXPECT_TRUE(ui::application().owner()->children().isEmpty());
    unload(); // nothing is left to release twice
    EXPECT_EQ(dialogs->boxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, FailedStartup,
    ::testing::Values(FailureCase{"WrongPassword", "DEMO", "5", QStringLiteral("no es la clave")},
                      // NOMINA may use 5 and 20 only.
                      FailureCase{"CompanyNotAllowed", "NOMINA", "669", kPassword}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FailedStartup, LoadAfterAFailedOneOpensTheScreen)
{
    EXPECT_EQ(load(QStringLiteral("DEMO"), QStringLiteral("5"), QStringLiteral("mala")), 0u);
    unload();
    dialogs->clear();

    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    // The two data modules and the holders of the form and of the capture dialog.
    EXPECT_EQ(ui::application().owner()->children().size(), 4);
}

} // namespace
