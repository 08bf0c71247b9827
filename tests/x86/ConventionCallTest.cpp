// Every exported entry of the 32-bit build called from assembly written to the host's
// conventions (ConventionCall.cpp): the arguments arrive in order, each entry removes its stack
// arguments and keeps the registers it must keep, also when it fails, and the COM strings are
// handed over and freed as the host expects.
#include "tests/x86/ConventionCall.h"

#include "tests/plugin/PluginLibrary.h"

#include "platform/com/Bstr.h"
#include "platform/com/HostString.h"
#include "platform/ui/Application.h"
#include "suite/framework/Ugnnorma.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <string>

static_assert(sizeof(void *) == 4, "the host's conventions are those of 32-bit x86");

using namespace x86test;

namespace {

std::uint32_t word(const void *pointer)
{
    return std::uint32_t(reinterpret_cast<std::uintptr_t>(pointer));
}

// What a register the entry does not read holds: whatever the host left there.
constexpr std::uint32_t garbage = 0xDEADBEEF;

void expectBalanced(const char *name, const CallResult &result)
{
    EXPECT_EQ(result.stackLeft, 0) << name << ": bytes left on the stack";
    EXPECT_TRUE(result.calleeSavedKept) << name << ": EBX, ESI or EDI not kept";
}

std::uint32_t callRegisterEntry(const char *name, const std::array<std::uint32_t, 3> &registers,
                                const std::vector<std::uint32_t> &stack = {})
{
    const void *entry = plugintest::findEntry(name);
    if (!entry)
        return 0;
    const CallResult result = callRegister(entry, registers, stack);
    expectBalanced(name, result);
    return result.eax;
}

std::uint32_t callStdcallEntry(const char *name, const std::vector<std::uint32_t> &arguments)
{
    const void *entry = plugintest::findEntry(name);
    if (!entry)
        return 0;
    const CallResult result = callStdcall(entry, arguments);
    expectBalanced(name, result);
    return result.eax;
}

void unload()
{
    callRegisterEntry("QOpUnLoadDll", {garbage, garbage, garbage});
}

// The eight texts of a load, each its own, so that one arriving in another's place shows.
const std::array<QString, 8> &loadTexts()
{
    static const std::array<QString, 8> texts{
        QStringLiteral("sqlite"), QStringLiteral("alias.db"), QStringLiteral("servidor"),
        QStringLiteral("DEMO"), QStringLiteral("clave"), QStringLiteral("7"),
        QStringLiteral("1 \"AND COD_EMPR = 7\" B"), QStringLiteral("20.0.1.1;15/03/2024")};
    return texts;
}

void expectLoadTextsStored()
{
    EXPECT_EQ(gStProtocolo, QStringLiteral("sqlite"));
    EXPECT_EQ(gStAliasCnx, QStringLiteral("alias.db"));
    EXPECT_EQ(gStParSrv, QStringLiteral("servidor"));
    EXPECT_EQ(gStParUsu, QStringLiteral("DEMO"));
    EXPECT_EQ(gStParPas, QStringLiteral("clave"));
    EXPECT_EQ(gStParEmp, QStringLiteral("7"));
    ASSERT_NE(gSlParams, nullptr);
    EXPECT_EQ(*gSlParams, (QStringList{QStringLiteral("1"), QStringLiteral("B")}));
    EXPECT_EQ(gStParHpv, QStringLiteral("AND COD_EMPR = 7"));
    EXPECT_EQ(gStVersionCliente, QStringLiteral("20.0.1.1"));
    EXPECT_EQ(gStFechaCliente, QStringLiteral("15/03/2024"));
    EXPECT_EQ(gStPublicKeyToken, QStringLiteral("a07c9e21f4b38d65"));
}

// The stand-in form behind a window handle, or null.
QWidget *formOf(std::uint32_t handle)
{
    return handle ? QWidget::find(WId(handle)) : nullptr;
}

QStringList ownedNames()
{
    QStringList names;
    for (const QObject *child : ui::application().owner()->children())
        if (!child->objectName().isEmpty())
            names.append(child->objectName());
    names.sort();
    return names;
}

// QOpLoadDll: the unread value, the protocol and the alias in EAX, EDX, ECX; the other six
// pushed from server to version-and-date.
std::uint32_t loadThroughRegisters(const std::array<BSTR, 8> &texts)
{
    std::vector<std::uint32_t> stack;
    for (std::size_t i = 2; i < texts.size(); ++i)
        stack.push_back(word(texts[i]));
    return callRegisterEntry("QOpLoadDll", {0x1234, word(texts[0]), word(texts[1])}, stack);
}

TEST(RegisterConvention, LoadTakesThreeRegistersThenTheStackInDeclarationOrder)
{
    std::array<BSTR, 8> texts{};
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = com::toBstr(loadTexts()[i]);
    plugintest::freedStrings().clear();

    const std::uint32_t handle = loadThroughRegisters(texts);

    expectLoadTextsStored();
    const QWidget *form = formOf(handle);
    ASSERT_NE(form, nullptr) << "the window handle is no form's";
    EXPECT_EQ(form->objectName(), QStringLiteral("FrmNmDiZem"));
    // The load copies its arguments: each is still the caller's, untouched, to free.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_FALSE(plugintest::freedStrings().count(texts[i])) << "argument " << i + 2 << " freed";
        EXPECT_EQ(com::fromBstr(texts[i]), loadTexts()[i]);
        SysFreeString(texts[i]);
    }
    unload();
}

TEST(StdcallConvention, WideLoadTakesTheStackLastArgumentPushedFirst)
{
    std::vector<std::uint32_t> arguments{0x1234};
    for (const QString &text : loadTexts())
        arguments.push_back(word(text.utf16()));

    const std::uint32_t handle = callStdcallEntry("QOpLoadDllW", arguments);

    expectLoadTextsStored();
    ASSERT_NE(formOf(handle), nullptr) << "the window handle is no form's";
    unload();
}

TEST(RegisterConvention, UnloadReleasesEveryScreenObject)
{
    std::vector<std::uint32_t> arguments{garbage};
    for (const QString &text : loadTexts())
        arguments.push_back(word(text.utf16()));
    const std::uint32_t handle = callStdcallEntry("QOpLoadDllW", arguments);
    ASSERT_NE(formOf(handle), nullptr);
    EXPECT_EQ(ownedNames(), (QStringList{QStringLiteral("Captura"), QStringLiteral("DtmGnLibre"),
                                         QStringLiteral("DtmNmDiZem")}));

    unload();

    EXPECT_EQ(formOf(handle), nullptr);
    EXPECT_TRUE(ownedNames().isEmpty()) << ownedNames().join(u' ').toStdString();
}

struct IdentityCase {
    const char *entry;
    QString text;
};

void PrintTo(const IdentityCase &c, std::ostream *os) { *os << c.entry; }

const auto identityCases = ::testing::Values(
    IdentityCase{"getServerGuidNet", QStringLiteral("{846D258D-701C-4E4F-8C3A-D20A3FE483B2}")},
    IdentityCase{"getServerNameNet", QStringLiteral("QNmDiZemBD.QNmDiZem")},
    IdentityCase{"getServerPublicT", QStringLiteral("a07c9e21f4b38d65")});

std::string entryName(const ::testing::TestParamInfo<IdentityCase> &info)
{
    return info.param.entry;
}

class RegisterIdentity : public ::testing::TestWithParam<IdentityCase> {};

// The variable's address in EAX; each call frees what the variable held, the first time the
// caller's own string, the second time the first call's.
TEST_P(RegisterIdentity, StoresANewStringAndFreesTheOldOne)
{
    const IdentityCase &c = GetParam();
    BSTR variable = SysAllocString(u"antes");
    for (int call = 1; call <= 2; ++call) {
        const BSTR before = variable;
        plugintest::freedStrings().clear();
        callRegisterEntry(c.entry, {word(&variable), garbage, garbage});
        EXPECT_TRUE(plugintest::freedStrings().count(before)) << "call " << call << ": old value kept";
        ASSERT_NE(variable, before);
        EXPECT_EQ(SysStringLen(variable), unsigned(c.text.size()));
        EXPECT_EQ(com::fromBstr(variable), c.text);
        EXPECT_EQ(variable[SysStringLen(variable)], u'\0');
    }
    SysFreeString(variable);
}

INSTANTIATE_TEST_SUITE_P(Entries, RegisterIdentity, identityCases, entryName);

class StdcallIdentity : public ::testing::TestWithParam<IdentityCase> {};

// The library's own lasting copy: the same address each time, nothing for the caller to free.
TEST_P(StdcallIdentity, HandsOutTheLibrarysOwnCopy)
{
    const IdentityCase &c = GetParam();
    const std::string wide = std::string(c.entry) + "W";
    std::array<const char16_t *, 2> variables{};
    for (const char16_t *&variable : variables)
        callStdcallEntry(wide.c_str(), {word(&variable)});
    ASSERT_NE(variables[0], nullptr);
    EXPECT_EQ(variables[0], variables[1]);
    EXPECT_EQ(com::fromWide(variables[0]), c.text);
}

INSTANTIATE_TEST_SUITE_P(Entries, StdcallIdentity, identityCases, entryName);

// A failing entry leaves through runEntry's error display: the stack must be as balanced there.
TEST(BothConventions, AFailingEntryStillRemovesItsArguments)
{
    plugintest::ReportedErrors errors;
    callRegisterEntry("getServerGuidNet", {0, garbage, garbage});
    callStdcallEntry("getServerPublicTW", {0});
    EXPECT_EQ(errors.texts(), (QStringList{QStringLiteral(u"No se dio la variable que recibe la cadena COM"),
                                           QStringLiteral(u"No se dio la variable que recibe el texto")}));
}

// The resize entries act on the form of a load.
class ResizeEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::uint32_t> arguments{0};
        for (const QString &text : loadTexts())
            arguments.push_back(word(text.utf16()));
        m_form = formOf(callStdcallEntry("QOpLoadDllW", arguments));
        ASSERT_NE(m_form, nullptr);
        m_form->resize(100, 50);
    }
    void TearDown() override { unload(); }

    QSize size() const { return m_form->size(); }

private:
    QWidget *m_form = nullptr;
};

TEST_F(ResizeEntries, CambiarTamanoTakesWidthInEaxAndHeightInEdx)
{
    callRegisterEntry("CambiarTamano", {801, 602, garbage});
    EXPECT_EQ(size(), QSize(801, 602));
}

TEST_F(ResizeEntries, CambiarAlturaTakesTheHeightInEax)
{
    callRegisterEntry("CambiarAltura", {477, garbage, garbage});
    EXPECT_EQ(size(), QSize(100, 477));
}

TEST_F(ResizeEntries, CambiarTamanoWTakesTwoHostStringsLastPushedFirst)
{
    const com::HostString width(QStringLiteral("803"));
    const com::HostString height(QStringLiteral("604"));
    callStdcallEntry("CambiarTamanoW", {word(width.text()), word(height.text())});
    EXPECT_EQ(size(), QSize(803, 604));
}

TEST_F(ResizeEntries, CambiarTamanoWWithABadTextResizesNothing)
{
    const com::HostString width(QStringLiteral("803"));
    const com::HostString height(QStringLiteral("6x4"));
    plugintest::ReportedErrors errors;
    callStdcallEntry("CambiarTamanoW", {word(width.text()), word(height.text())});
    EXPECT_EQ(errors.texts(), QStringList{QStringLiteral(u"El valor '6x4' no es un número entero válido!!!")});
    EXPECT_EQ(size(), QSize(100, 50));
}

// What the entries were before they took the host's conventions: a C function, which leaves
// its stack arguments to the caller. The caller must see that, or its balanced stacks prove
// nothing.
extern "C" [[gnu::noinline]] std::uint32_t cFunctionOfTwo(std::uint32_t first, std::uint32_t second)
{
    return first - second;
}

TEST(Caller, SeesAnEntryThatLeavesItsArgumentsOnTheStack)
{
    const CallResult result = callStdcall(reinterpret_cast<const void *>(&cFunctionOfTwo), {9, 2});
    EXPECT_EQ(result.eax, 7u);
    EXPECT_EQ(result.stackLeft, 8);
    EXPECT_TRUE(result.calleeSavedKept);
}

// The file under test is the 32-bit one: ELF class 32, machine i386.
TEST(LibraryFile, IsA32BitX86Library)
{
    QFile file(QStringLiteral(CNMDIZEM_PATH));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(20);
    ASSERT_EQ(header.size(), 20);
    EXPECT_EQ(header.left(4), QByteArray("\x7f" "ELF"));
    EXPECT_EQ(header[4], 1) << "ELF class";
    EXPECT_EQ(quint8(header[18]) | quint8(header[19]) << 8, 3) << "ELF machine";
}

} // namespace
