#pragma once
// The demo database in a folder of its own per test, the server connected to it the way a
// desktop connects, and the two data modules on that server, owned as the load entry owns them.
#include "tests/support/QtPrinters.h"
#include "store/DNmDiZem.h"
#include "suite/framework/Ugnlibre.h"
#include "suite/demo/DemoData.h"
#include "tests/support/DemoDatabase.h"
#include "suite/server/AppServer.h"
#include "platform/core/Error.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace storetest {

// Stands for the screen: its tree editors show their fields, as bound editors do, unless a
// test has typed a text of its own into one; the layout switches are recorded.
class StubScreen : public DistributionScreen {
public:
    explicit StubScreen(TDtmNmDiZem &module) : m_module(module) {}

    QString treeEditorText(TreeEditor editor) const override
    {
        if (const auto typed = m_typed.find(editor); typed != m_typed.end())
            return typed->second;
        const SClientDataSet &rows = m_module.QryNmDiZem;
        return rows.isActive() ? rows.fieldByName(QString::fromLatin1(fieldOf(editor))).displayText() : QString();
    }
    void CambiarTipo(qint16 pSmtipo) override { calls << QStringLiteral("CambiarTipo(%1)").arg(pSmtipo); }
    void ActivarCentrodeCosto(bool pBoActivar) override
    {
        calls << QStringLiteral("ActivarCentrodeCosto(%1)").arg(pBoActivar ? "true" : "false");
    }

    // The editor shows this text until forgetTyped.
    void type(TreeEditor editor, const QString &text) { m_typed[editor] = text; }
    void forgetTyped() { m_typed.clear(); }

    QStringList calls;

private:
    static const char *fieldOf(TreeEditor editor)
    {
        switch (editor) {
        case TreeEditor::ArbSucu: return "ARB_SUCU";
        case TreeEditor::ArbCsuc: return "ARB_CSUC";
        case TreeEditor::ArbProy: return "ARB_PROY";
        case TreeEditor::ArbCpro: return "ARB_CPRO";
        case TreeEditor::ArbArea: return "ARB_AREA";
        case TreeEditor::ArbCare: return "ARB_CARE";
        }
        return "";
    }

    TDtmNmDiZem &m_module;
    std::map<TreeEditor, QString> m_typed;
};

class DemoStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("demo.db"));
        testsupport::makeDemoDatabase(path, QStringLiteral("x"));
        server::ConnectionParams connection;
        connection.protocol = QStringLiteral("sqlite");
        connection.alias = path;
        server = server::connectServer(connection);
        module = new TDtmNmDiZem(&owner);
        libre = new TDtmGnLibre(&owner);
        module->setRemoteServer(server.get());
        screen = std::make_unique<StubScreen>(*module);
        module->setScreen(screen.get());
    }

    QTemporaryDir dir;
    std::unique_ptr<server::AppServer> server;
    QObject owner; // goes before the server: the modules never outlive it
    TDtmNmDiZem *module = nullptr;
    TDtmGnLibre *libre = nullptr;
    std::unique_ptr<StubScreen> screen;
};

// The message of the core::Error the call raises; fails the test when it raises none.
template <typename Call>
QString errorOf(Call &&call)
{
    try {
        call();
    } catch (const core::Error &error) {
        return error.message();
    }
    ADD_FAILURE() << "no core::Error was raised";
    return {};
}

} // namespace storetest
