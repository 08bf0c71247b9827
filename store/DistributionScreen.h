#pragma once
// What the data module needs of the distribution screen: the text its six tree editors show
// and its two layout switches. The screen registers itself with the module when it is built,
// so the store depends on no widget.
// Threading: the user-interface thread. Ownership: the module does not own the screen.
#include "store/Export.h"

#include <QString>

class STORE_EXPORT DistributionScreen {
public:
    // The consecutive and code editors of branch, project and area.
    enum class TreeEditor { ArbSucu, ArbCsuc, ArbProy, ArbCpro, ArbArea, ArbCare };

    virtual ~DistributionScreen();

    virtual QString treeEditorText(TreeEditor editor) const = 0;
    // 0: the layout for employees, 1: for third parties; other values change nothing.
    virtual void CambiarTipo(qint16 pSmtipo) = 0;
    // true shows the cost-centre controls; false lets the company's DIS_CCOS decide.
    virtual void ActivarCentrodeCosto(bool pBoActivar) = 0;
    // The program name and the logged-in user's code, which the report prints.
    virtual QString getNomProg() const = 0;
    virtual QString getCodiUsua() const = 0;
};
