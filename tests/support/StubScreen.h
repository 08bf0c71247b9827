#pragma once
// A screen for the data module where no window is wanted (store tests, other processes,
// benchmarks). Threading: the user-interface thread. Ownership: the module is not owned.
#include "store/DNmDiZem.h"

#include <QStringList>
#include <map>

namespace testsupport {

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
    QString getNomProg() const override { return nomProg; }
    QString getCodiUsua() const override { return codiUsua; }

    // The editor shows this text until forgetTyped.
    void type(TreeEditor editor, const QString &text) { m_typed[editor] = text; }
    void forgetTyped() { m_typed.clear(); }

    QStringList calls;
    QString nomProg = QStringLiteral("QNmDiZem");
    QString codiUsua = QStringLiteral("DEMO");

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

} // namespace testsupport
