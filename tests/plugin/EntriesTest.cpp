// The exported entries called as the host calls them: host parameters, server identity in both
// text forms, unload, the resize entries' conversion.
#include "tests/plugin/PluginLibrary.h"

#include "platform/com/Bstr.h"
#include "platform/com/HostString.h"
#include "suite/framework/Ugnnorma.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

using namespace plugintest;

namespace {

// The eight texts of a load; nullopt is an absent (null) argument.
using LoadTexts = std::array<std::optional<QString>, 8>;

// Calls the exported entries through PLUGIN_ENTRY and checks what they leave behind: the
// framework's globals, the error texts caught by ReportedErrors and the BSTRs noted in
// freedStrings. Loads go through loadWide or loadBstr, which turn the optional texts into
// arguments. These loads are expected to fail at the screen's start-up, but by then the parameters
// are stored, and that is what the checks read. Globals and library state last for the whole
// process, so a test that loads also unloads before the next one runs.
QpxWindowHandle loadWide(const LoadTexts &texts)
{
    std::array<const char16_t *, 8> args{};
    // utf16() points into the QString held by the caller's array, which outlives the call, so
    // nothing is copied or freed here.
    for (std::size_t i = 0; i < texts.size(); ++i)
        args[i] = texts[i] ? reinterpret_cast<const char16_t *>(texts[i]->utf16()) : nullptr;
    return PLUGIN_ENTRY(QOpLoadDllW)(0x1234, args[0], args[1], args[2], args[3], args[4], args[5],
                                     args[6], args[7]);
}

QpxWindowHandle loadBstr(const LoadTexts &texts)
{
    std::array<BSTR, 8> args{};
    // An empty text still becomes an allocated BSTR and only an absent one stays null, so the two
    // remain different arguments for the entry.
    for (std::size_t i = 0; i < texts.size(); ++i)
        args[i] = texts[i] ? com::toBstr(*texts[i]) : nullptr;
    const QpxWindowHandle handle = PLUGIN_ENTRY(QOpLoadDll)(0x1234, args[0], args[1], args[2], args[3],
                                                            args[4], args[5], args[6], args[7]);
    // The caller keeps what it passed: each is still ours to free.
    for (BSTR arg : args)
        SysFreeString(arg);
    return handle;
}

// The parameter that runs each LoadEntry test twice, once through each load entry, so both must
// give the same results.
enum class TextForm { Bstr, Wide };
// GoogleTest finds this overload by the argument's type and uses it to print the parameter in its
// messages.
void PrintTo(TextForm form, std::ostream *os) { *os << (form == TextForm::Bstr ? "Bstr" : "Wide"); }

// Unloading sits in TearDown because that runs even when an ASSERT leaves the test body early;
// otherwise a failed test would pass its loaded state on to the next.
class LoadEntry : public ::testing::TestWithParam<TextForm> {
protected:
    QpxWindowHandle load(const LoadTexts &texts)
    {
        return GetParam() == TextForm::Bstr ? loadBstr(texts) : loadWide(texts);
    }
    void TearDown() override { PLUGIN_ENTRY(QOpUnLoadDll)(); }
};

TEST_P(LoadEntry, StoresEveryHostParameter)
{
    // Made before the load, since errors are recorded only while this object lives.
    ReportedErrors errors;
    const QpxWindowHandle handle =
        load({QStringLiteral("sqlite"), QStringLiteral("demo.db"), QStringLiteral("servidor"),
              QStringLiteral("DEMO"), QStringLiteral("clave"), QStringLiteral("7"),
              QStringLiteral("1 \"AND COD_EMPR = 7\""), QStringLiteral("20.0.1.1;15/03/2024")});

    // There is no database "demo.db" here: the parameters are stored, then the screen's
    // start-up fails, no window handle comes back and the one error shown keeps the
    // password to itself.
    EXPECT_EQ(handle, 0u);
    // An ASSERT, because front() on the next line needs a non-empty list. The texts are joined
    // into the message to show what was reported instead.
    ASSERT_EQ(errors.texts().size(), 1) << errors.texts().join(u'\n').toStdString();
    EXPECT_FALSE(errors.texts().front().contains(QStringLiteral("clave")));
    EXPECT_EQ(gStProtocolo, QStringLiteral("sqlite"));
    EXPECT_EQ(gStAliasCnx, QStringLiteral("demo.db"));
    EXPECT_EQ(gStParSrv, QStringLiteral("servidor"));
    EXPECT_EQ(gStParUsu, QStringLiteral("DEMO"));
    EXPECT_EQ(gStParPas, QStringLiteral("clave"));
    EXPECT_EQ(gStParEmp, QStringLiteral("7"));
    ASSERT_NE(gSlParams, nullptr);
    // The seventh text is split in two: the plain token 1 goes to the list, while the quoted part,
    // which begins with AND, becomes the condition without its quotes.
    EXPECT_EQ(*gSlParams, QStringList{QStringLiteral("1")});
    EXPECT_EQ(gStParHpv, QStringLiteral("AND COD_EMPR = 7"));
    EXPECT_EQ(gStVersionCliente, QStringLiteral("20.0.1.1"));
    EXPECT_EQ(gStFechaCliente, QStringLiteral("15/03/2024"));
    EXPECT_EQ(gStServerGUID, QStringLiteral("{435B65BB-FA10-4327-A0B4-0B4E7254B973}"));
    EXPECT_EQ(gStServerName, QStringLiteral("QNmDiZem.QNmDiZemDmr"));
    EXPECT_EQ(gStServerGUIDNet, QStringLiteral("{846D258D-701C-4E4F-8C3A-D20A3FE483B2}"));
    EXPECT_EQ(gStServerNameNet, QStringLiteral("QNmDiZemBD.QNmDiZem"));
    EXPECT_EQ(gStPublicKeyToken, QStringLiteral("a07c9e21f4b38d65"));
}

TEST_P(LoadEntry, NullArgumentsGiveEmptyStrings)
{
    // Loads non-empty texts first, so that empty globals afterwards show that the second load
    // overwrote them rather than that they were never set. The recorder is made after this call,
    // so errors from this load are not counted.
    load({QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"),
          QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x;y")});
    ReportedErrors errors;
    load({});
    EXPECT_EQ(errors.texts().size(), 1); // the start-up, without a protocol, fails
    // gSlParams is not among these: a null text leaves an earlier list in place, so it would not
    // be empty here.
    for (const QString *global : {&gStProtocolo, &gStAliasCnx, &gStParSrv, &gStParUsu, &gStParPas,
                                  &gStParEmp, &gStParHpv, &gStVersionCliente, &gStFechaCliente})
        EXPECT_TRUE(global->isEmpty()) << global->toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothTextForms, LoadEntry, ::testing::Values(TextForm::Bstr, TextForm::Wide),
                         [](const auto &info) { return info.param == TextForm::Bstr ? "Bstr" : "Wide"; });

// The name becomes part of the test's name, so it must be unique among the cases and hold only
// letters, digits and underscores.
struct VersionCase {
    const char *name;
    QString argument;
    QString version;
    QString date;
};

void PrintTo(const VersionCase &c, std::ostream *os) { *os << c.name; }

class VersionAndDate : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionAndDate, SplitAtTheFirstSemicolon)
{
    const VersionCase &c = GetParam();
    // Only the eighth text matters here; the other seven are empty but not null.
    loadWide({QString(), QString(), QString(), QString(), QString(), QString(), QString(), c.argument});
    EXPECT_EQ(gStVersionCliente, c.version);
    EXPECT_EQ(gStFechaCliente, c.date);
    PLUGIN_ENTRY(QOpUnLoadDll)();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionAndDate,
    ::testing::Values(
        VersionCase{"VersionAndDate", QStringLiteral("20.0.1.1;15/03/2024"), QStringLiteral("20.0.1.1"),
                    QStringLiteral("15/03/2024")},
        // No date part: all of it is the version.
        VersionCase{"NoSemicolon", QStringLiteral("20.0.1.1"), QStringLiteral("20.0.1.1"), QString()},
        // A third part stays with the date: only the first ";" splits.
        VersionCase{"ThirdPartStaysWithTheDate", QStringLiteral("20;15/03/2024;x"), QStringLiteral("20"),
                    QStringLiteral("15/03/2024;x")},
        VersionCase{"OnlySemicolon", QStringLiteral(";"), QString(), QString()}),
    [](const auto &info) { return std::string(info.param.name); });

// The identity entries' texts, read back in both forms.
struct Identity {
    QString guidNet, nameNet, token;
};

Identity identityAsBstr()
{
    // The set keeps addresses for the life of the process and the allocator may reuse one, so a
    // stale record could pass for a free made by these calls.
    plugintest::freedStrings().clear();
    std::array<BSTR, 3> variables{SysAllocString(u"antes"), SysAllocString(u"antes"), SysAllocString(u"antes")};
    // Keeps the old pointers before the entries overwrite the variables. After the calls they are
    // only compared as addresses, never read, since the strings should be gone.
    const std::array<BSTR, 3> old = variables;
    PLUGIN_ENTRY(getServerGuidNet)(&variables[0]);
    PLUGIN_ENTRY(getServerNameNet)(&variables[1]);
    PLUGIN_ENTRY(getServerPublicT)(&variables[2]);
    for (BSTR before : old)
        EXPECT_TRUE(plugintest::freedStrings().count(before)) << "the variable's old value was not freed";
    Identity identity{com::fromBstr(variables[0]), com::fromBstr(variables[1]), com::fromBstr(variables[2])};
    // The new strings belong to the caller, so they are freed once their texts have been copied
    // into QStrings.
    for (BSTR value : variables)
        SysFreeString(value);
    return identity;
}

// Nothing is freed here: these pointers refer to text the library keeps, unlike the BSTR form,
// where the caller owns each result.
Identity identityAsWide()
{
    std::array<const char16_t *, 3> variables{};
    PLUGIN_ENTRY(getServerGuidNetW)(&variables[0]);
    PLUGIN_ENTRY(getServerNameNetW)(&variables[1]);
    PLUGIN_ENTRY(getServerPublicTW)(&variables[2]);
    return {com::fromWide(variables[0]), com::fromWide(variables[1]), com::fromWide(variables[2])};
}

void expectIdentity(const Identity &identity)
{
    EXPECT_EQ(identity.guidNet, QStringLiteral("{846D258D-701C-4E4F-8C3A-D20A3FE483B2}"));
    EXPECT_EQ(identity.nameNet, QStringLiteral("QNmDiZemBD.QNmDiZem"));
    EXPECT_EQ(identity.token, QStringLiteral("a07c9e21f4b38d65"));
}

// The identity does not depend on a load, so a host may ask for it first; both forms are read
// before and after to show this.
TEST(IdentityEntries, SameTextsBeforeAndAfterALoad)
{
    expectIdentity(identityAsBstr());
    expectIdentity(identityAsWide());
    loadWide({});
    expectIdentity(identityAsBstr());
    expectIdentity(identityAsWide());
    PLUGIN_ENTRY(QOpUnLoadDll)();
}

TEST(IdentityEntries, WideTextIsTheLibrarysOwnLastingCopy)
{
    const char16_t *first = nullptr;
    const char16_t *second = nullptr;
    PLUGIN_ENTRY(getServerPublicTW)(&first);
    PLUGIN_ENTRY(getServerPublicTW)(&second);
    // One copy handed out each time, not a fresh allocation the caller would have to free.
    EXPECT_EQ(first, second);
    EXPECT_EQ(com::fromWide(first), QStringLiteral("a07c9e21f4b38d65"));
}

TEST(IdentityEntries, NullVariableIsReportedNotWrittenThrough)
{
    ReportedErrors errors;
    PLUGIN_ENTRY(getServerGuidNet)(nullptr);
    PLUGIN_ENTRY(getServerGuidNetW)(nullptr);
    // The two forms report different texts, and the list keeps the order of the calls. The extra
    // parentheses stop the macro from taking the commas inside the braces as argument separators.
    EXPECT_EQ(errors.texts(), (QStringList{QStringLiteral(u"No se dio la variable que recibe la cadena COM"),
                                           QStringLiteral(u"No se dio la variable que recibe el texto")}));
}

TEST(UnloadEntry, WithoutALoadAndTwiceReleasesNothing)
{
    PLUGIN_ENTRY(QOpUnLoadDll)();
    loadWide({}); // fails at the start-up, leaving the modules made before the form
    // Made after the load, so the start-up error stays out and only the two unloads are observed:
    // the first has modules to release, the second has nothing left.
    ReportedErrors errors;
    PLUGIN_ENTRY(QOpUnLoadDll)();
    PLUGIN_ENTRY(QOpUnLoadDll)();
    EXPECT_TRUE(errors.texts().isEmpty());
}

// An empty reported list means that both texts were converted without an error.
struct ResizeTextCase {
    const char *name;
    QString width;
    QString height;
    QStringList reported;
};

void PrintTo(const ResizeTextCase &c, std::ostream *os) { *os << c.name; }

class CambiarTamanoW : public ::testing::TestWithParam<ResizeTextCase> {};

TEST_P(CambiarTamanoW, ConvertsBothTextsBeforeResizing)
{
    const ResizeTextCase &c = GetParam();
    loadWide({});
    // The entry receives bare text pointers, so both HostStrings are kept in locals that outlive
    // the call.
    const com::HostString width(c.width);
    const com::HostString height(c.height);
    ReportedErrors errors;
    PLUGIN_ENTRY(CambiarTamanoW)(width.text(), height.text());
    EXPECT_EQ(errors.texts(), c.reported);
    PLUGIN_ENTRY(QOpUnLoadDll)();
}

// Blanks around a number are accepted, so " 600 " reports nothing. 4294967296 is 2 to the power
// 32, one more than even an unsigned 32-bit value can hold. The last case sends 1,048,576 eights
// and expects 200 of them back, followed by an ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Cases, CambiarTamanoW,
    ::testing::Values(
        ResizeTextCase{"WholeNumbers", QStringLiteral("800"), QStringLiteral(" 600 "), {}},
        ResizeTextCase{"BadSecond", QStringLiteral("800"), QStringLiteral("6x0"),
                       {QStringLiteral(u"El valor '6x0' no es un número entero válido!!!")}},
        // The first text is converted first: its error is the one shown.
        ResizeTextCase{"BothBad", QStringLiteral("ancho"), QStringLiteral("alto"),
                       {QStringLiteral(u"El valor 'ancho' no es un número entero válido!!!")}},
        // Past 32 bits is no whole number the form can take.
        ResizeTextCase{"BeyondThirtyTwoBits", QStringLiteral("800"), QStringLiteral("4294967296"),
                       {QStringLiteral(u"El valor '4294967296' no es un número entero válido!!!")}},
        ResizeTextCase{"Empty", QString(), QStringLiteral("600"),
                       {QStringLiteral(u"El valor '' no es un número entero válido!!!")}},
        // A megabyte of text: the box quotes its first 200 characters.
        ResizeTextCase{"Megabyte", QStringLiteral("8").repeated(1024 * 1024), QStringLiteral("600"),
                       {QStringLiteral(u"El valor '%1\u2026' no es un número entero válido!!!")
                            .arg(QStringLiteral("8").repeated(200))}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ResizeEntries, WithoutAFormDoNothing)
{
    loadWide({}); // fails at the start-up: no form
    ReportedErrors errors;
    // These two entries take numbers, so there is no conversion that could fail, and a missing
    // form must not raise an error box either.
    PLUGIN_ENTRY(CambiarTamano)(800, 600);
    PLUGIN_ENTRY(CambiarAltura)(600);
    PLUGIN_ENTRY(QOpUnLoadDll)();
    EXPECT_TRUE(errors.texts().isEmpty());
}

} // namespace
